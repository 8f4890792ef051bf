<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>Marchés</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>Graphique</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>Positions</translation>
    </message>
    <message>
        <source>history</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>Bon retour parmi nous</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>S'inscrire</translation>
    </message>
    <message>
        <source>email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>Mot de passe oublié ?</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>Connectez-vous à votre compte de trading</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>Pas encore de compte ? </translation>
    </message>
    <message>
        <source>account</source>
        <translation>COMPTE</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>Vérification</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>Portefeuille et actifs</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>Programme de parrainage</translation>
    </message>
    <message>
        <source>features</source>
        <translation>FONCTIONNALITÉS</translation>
    </message>
    <message>
        <source>support</source>
        <translation>ASSISTANCE</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>Centre d'aide</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>Chat en direct</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>Documents juridiques</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>Apparence</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>security</source>
        <translation>Sécurité</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>Changer le mot de passe</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>Double authentification</translation>
    </message>
    <message>
        <source>about</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>ACHETER</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>VENDRE</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>Positions ouvertes</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>Ordres en attente</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>Total des actifs</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>Comptes</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>Favoris</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>Bientôt disponible</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>Dépôt</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>Retrait</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>Transfert</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>Choisir un compte</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>Aucune position ouverte</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>Créer un compte</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>Rejoignez des milliers de traders</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>Prénom</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>Numéro de téléphone</translation>
    </message>
    <message>
        <source>country</source>
        <translation>Pays</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>Code de parrainage (facultatif)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>Confirmer le mot de passe</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>J'accepte les </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>Conditions générales</translation>
    </message>
    <message>
        <source>and</source>
        <translation> et la </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>Politique de confidentialité</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>Déjà un compte ? </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>Mot de passe oublié ?</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>Saisissez votre adresse e-mail et nous vous enverrons un code de vérification à 6 chiffres.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>Envoyer le code</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>Vérifiez vos e-mails</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>Nous avons envoyé un code à 6 chiffres à </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>Renvoyer le code</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>Vérifier le code</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>Le code expire dans 15 minutes</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>Nouveau mot de passe</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>Créez un mot de passe robuste pour votre compte.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>Réinitialiser le mot de passe</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>Au moins 6 caractères</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>Les mots de passe correspondent</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>Adresse e-mail</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>Historique de trading</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>Récapitulatif</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>Commission</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>Capitaux propres totaux</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>Solde du portefeuille</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>Créer un nouveau compte</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>Solde</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>Capitaux propres</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>Historique des transactions</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>Instruments</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>Signaux de trading</translation>
    </message>
    <message>
        <source>news</source>
        <translation>Actualités</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>Calendrier économique</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>Mouvements de prix</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>Trading</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>Finances</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>Opérations</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>Les préférences sont synchronisées sur tous vos appareils</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>Les notifications concernent les instruments de vos Favoris.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>Gérer les favoris</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>Ajouter un symbole...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>Appui long pour réorganiser</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>Aucune notification pour le moment</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>Tout effacer</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>Changer de compte</translation>
    </message>
    <message>
        <source>forex</source>
        <translation>Forex</translation>
    </message>
    <message>
        <source>crypto</source>
        <translation>Crypto</translation>
    </message>
    <message>
        <source>indices</source>
        <translation>Indices</translation>
    </message>
    <message>
        <source>commodities</source>
        <translation>Matières premières</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>Entièrement vérifié</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>En cours d'examen</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>Non vérifié</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>Étapes de vérification</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>Informations personnelles</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>Vérification d'identité</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>Adresse de résidence</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>Complété</translation>
    </message>
    <message>
        <source>start</source>
        <translation>Commencer</translation>
    </message>
    <message>
        <source>status</source>
        <translation>Statut</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>Ancien mot de passe</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>Confirmer le nouveau mot de passe</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>Mettre à jour le mot de passe</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>Spécifications des contrats</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>Spread et commission</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>Taux de swap</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>Marge</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>Votre code de parrainage</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>Nouvel ordre</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Confirmer</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>Indicateurs</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>Volume (lots)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>Prix d'entrée</translation>
    </message>
    <message>
        <source>stop_loss</source>
        <translation>Stop Loss</translation>
    </message>
    <message>
        <source>take_profit</source>
        <translation>Take Profit</translation>
    </message>
    <message>
        <source>market_execution</source>
        <translation>Exécution au marché</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>Rechercher un symbole</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>Alerte de prix</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>Rétablir les valeurs par défaut</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>Ajouter un niveau</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>Volume à clôturer</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>Aucun compte sélectionné</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>Vue d'ensemble</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>Niveaux</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>Concours</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>Cashback total</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>Bonus total</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>Lots négociés</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>VOS AVANTAGES</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>Cashback</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>Bonus de dépôt</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>Réduction sur le spread</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>Réduction sur le swap</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>Retraits gratuits</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>CONCOURS EN COURS</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>Aucun concours en cours</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>jours restants</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>participants</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>Voir le classement</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>Participer au concours</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>Aucun historique de récompenses</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>Tradez et déposez pour gagner des récompenses</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>par lot</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>de crédit</translation>
    </message>
    <message>
        <source>off</source>
        <translation>de réduction</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ mois</translation>
    </message>
    <message>
        <source>current</source>
        <translation>ACTUEL</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>Capitaux propres min.</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>NIVEAU MAXIMUM ATTEINT</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>Inscription au concours confirmée !</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>Aucun participant pour le moment</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>Clôturer les positions</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>Tout clôturer</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>Par symbole</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>Bonus</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>Marge libre</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>Niveau de marge</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>MODIFIER SL / TP</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>MODIFIER L'ORDRE</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>PASSER L'ORDRE</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>Aucun ordre en attente</translation>
    </message>
    <message>
        <source>buy_limit</source>
        <translation>Buy Limit</translation>
    </message>
    <message>
        <source>sell_limit</source>
        <translation>Sell Limit</translation>
    </message>
    <message>
        <source>buy_stop</source>
        <translation>Buy Stop</translation>
    </message>
    <message>
        <source>sell_stop</source>
        <translation>Sell Stop</translation>
    </message>
    <message>
        <source>net</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>gross</source>
        <translation>Brut</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>Ticket</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>Ouverture</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>Clôturer la position</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>Clôturer cette position ?</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>Annuler cet ordre ?</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← glisser pour clôturer  •  glisser pour modifier →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>Position clôturée</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>Ordre annulé</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>Choisissez d'abord un compte</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>Tout le monde y gagne</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>Vous recevez</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>Votre ami reçoit</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>Lorsque votre ami effectue son premier dépôt</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>Invitez vos amis et gagnez</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>Code copié !</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>Lien copié !</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>Partager le lien</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>Votre niveau</translation>
    </message>
    <message>
        <source>next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>amis</translation>
    </message>
    <message>
        <source>target</source>
        <translation>objectif</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>Total des gains</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>Traders actifs</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>Comment ça marche</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>Vos amis tradent</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>Gagnez de l'argent</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>Envoyez votre lien personnel à vos amis</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>Ils s'inscrivent et commencent à trader</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>Recevez vos commissions instantanément</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>Exporter le relevé</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>Relevé</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>Texte mis en forme</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>Tableur</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>opérations sur la période</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>Aucune opération à exporter</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>Relevé copié dans le presse-papiers</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>CSV copié dans le presse-papiers</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>Adresses de retrait</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>Ajouter une adresse</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>Envoyer l'adresse</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>Collez l'adresse de votre portefeuille</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>Libellé (facultatif, p. ex. Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>Un lien de confirmation vous sera envoyé par e-mail. Cliquez dessus dans les 24 heures, puis un administrateur vérifiera l'adresse.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>Le lien de confirmation vous attend dans votre boîte e-mail</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>L'adresse est trop courte</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>Aucune adresse pour le moment</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>Ajoutez votre première adresse de retrait. La validation prend généralement moins de 24 heures.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>En attente de confirmation par e-mail</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>En attente de validation par le courtier</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>En attente d'ajout à la liste blanche</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>Validée</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>Refusée</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>Expirée</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>Renvoyer l'e-mail</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>Supprimer cette adresse ?</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>Adresse supprimée</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>Copié</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>Impossible de créer l'alerte. Réessayez.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>Unité de temps</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>Impossible d'ouvrir le lien</translation>
    </message>
</context>
</TS>
