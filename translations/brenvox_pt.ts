<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>Mercados</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>Gráfico</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>Operações</translation>
    </message>
    <message>
        <source>history</source>
        <translation>Histórico</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>Bem-vindo de volta</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>Entrar</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>Cadastre-se</translation>
    </message>
    <message>
        <source>email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Senha</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>Esqueceu a senha?</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>Entre na sua conta de trading</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>Não tem uma conta? </translation>
    </message>
    <message>
        <source>account</source>
        <translation>CONTA</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>Verificação</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>Carteira e ativos</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>Programa de indicação</translation>
    </message>
    <message>
        <source>features</source>
        <translation>RECURSOS</translation>
    </message>
    <message>
        <source>support</source>
        <translation>SUPORTE</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>Central de ajuda</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>Chat ao vivo</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>Documentos legais</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Configurações</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>Aparência</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>Notificações</translation>
    </message>
    <message>
        <source>security</source>
        <translation>Segurança</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>Alterar senha</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>Autenticação em dois fatores</translation>
    </message>
    <message>
        <source>about</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>COMPRAR</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>VENDER</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>Posições abertas</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>Ordens pendentes</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>Total de ativos</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>Contas</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>Em breve</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>Depositar</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>Sacar</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>Transferir</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>Selecionar conta</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>Nenhuma operação aberta</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>Criar conta</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>Junte-se a milhares de traders</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>Sobrenome</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>Número de telefone</translation>
    </message>
    <message>
        <source>country</source>
        <translation>País</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>Código de indicação (opcional)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>Confirmar senha</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>Concordo com os </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>Termos e Condições</translation>
    </message>
    <message>
        <source>and</source>
        <translation> e a </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>Política de Privacidade</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>Já tem uma conta? </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>Esqueceu a senha?</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>Informe seu endereço de e-mail e enviaremos um código de verificação de 6 dígitos.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>Enviar código</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>Verifique seu e-mail</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>Enviamos um código de 6 dígitos para </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>Reenviar código</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>Verificar código</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>O código expira em 15 minutos</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>Nova senha</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>Crie uma senha forte para sua conta.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>Redefinir senha</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>No mínimo 6 caracteres</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>As senhas coincidem</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>Endereço de e-mail</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>Histórico de operações</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>Resumo</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>Comissão</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>Patrimônio total</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>Saldo da carteira</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>Criar nova conta</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>Saldo</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>Patrimônio</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>Histórico de transações</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>Preferências</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>Instrumentos</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>Sinais de trading</translation>
    </message>
    <message>
        <source>news</source>
        <translation>Notícias</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>Calendário econômico</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>Movimentos de preço</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>Trading</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>Financeiro</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>Atividade</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>As preferências são sincronizadas entre dispositivos</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>As notificações são enviadas para os instrumentos dos Favoritos.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>Gerenciar favoritos</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>Adicionar ativo...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>Toque e segure para reordenar</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>Nenhuma notificação ainda</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>Limpar tudo</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>Trocar de conta</translation>
    </message>
    <message>
        <source>forex</source>
        <translation>Forex</translation>
    </message>
    <message>
        <source>crypto</source>
        <translation>Cripto</translation>
    </message>
    <message>
        <source>indices</source>
        <translation>Índices</translation>
    </message>
    <message>
        <source>commodities</source>
        <translation>Commodities</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>Totalmente verificado</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>Em análise</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>Não verificado</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>Etapas da verificação</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>Dados pessoais</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>Verificação de identidade</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>Endereço residencial</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>Concluído</translation>
    </message>
    <message>
        <source>start</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>Senha atual</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>Confirmar nova senha</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>Atualizar senha</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>Especificações do contrato</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>Spread e comissão</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>Taxas de swap</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>Margem</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Tentar novamente</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>Seu código de indicação</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>Nova ordem</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>Redefinir</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>Indicadores</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>Volume (lotes)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>Preço de entrada</translation>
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
        <translation>Execução a mercado</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>Buscar ativo</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>Alerta de preço</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>Restaurar padrões</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>Adicionar nível</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Adicionar</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>Volume a fechar</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>Nenhuma conta selecionada</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>Visão geral</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>Níveis</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>Competições</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>Cashback total</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>Bônus total</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>Lotes negociados</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>SEUS BENEFÍCIOS</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>Cashback</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>Bônus de depósito</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>Desconto no spread</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>Desconto no swap</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>Saques grátis</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>COMPETIÇÕES ATIVAS</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>Nenhuma competição ativa</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>dias restantes</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>Encerrada</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>participantes</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>Ver ranking</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>Participar da competição</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>Nenhum histórico de recompensas ainda</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>Opere e deposite para ganhar recompensas</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>por lote</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>de crédito</translation>
    </message>
    <message>
        <source>off</source>
        <translation>de desconto</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ mês</translation>
    </message>
    <message>
        <source>current</source>
        <translation>ATUAL</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>Patrimônio mínimo</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>NÍVEL MÁXIMO ALCANÇADO</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>Você entrou na competição!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>Nenhum participante ainda</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>Fechar posições</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>Fechar todas</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>Por ativo</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>Bônus</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>Margem livre</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>Nível de margem</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>ATUALIZAR SL / TP</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>ATUALIZAR ORDEM</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>ENVIAR ORDEM</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>Nenhuma ordem pendente</translation>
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
        <translation>Líquido</translation>
    </message>
    <message>
        <source>gross</source>
        <translation>Bruto</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>Ticket</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>Abertura</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>Fechar operação</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>Fechar esta posição?</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>Cancelar esta ordem?</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← deslize para fechar  •  deslize para editar →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>Operação fechada</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>Ordem cancelada</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>Selecione uma conta primeiro</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>Os dois ganham</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>Você ganha</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>Seu amigo ganha</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>Quando seu amigo fizer o primeiro depósito</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>Convide amigos e ganhe</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>Código copiado!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>Link copiado!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>Compartilhar link</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>Seu nível</translation>
    </message>
    <message>
        <source>next</source>
        <translation>Próximo</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>amigos</translation>
    </message>
    <message>
        <source>target</source>
        <translation>meta</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>Total ganho</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>Traders ativos</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>Como funciona</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>Seus amigos operam</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>Ganhe dinheiro</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>Envie seu link exclusivo para amigos</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>Eles se cadastram e começam a operar</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>Receba comissões na hora</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>Exportar extrato</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>Extrato</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>Texto formatado</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>Planilha</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>operações no período</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>Nenhuma operação para exportar</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>Extrato copiado para a área de transferência</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>CSV copiado para a área de transferência</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>Endereços de saque</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>Adicionar endereço</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>Enviar endereço</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>Cole o endereço da sua carteira</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>Rótulo (opcional, ex.: Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>Você receberá um link de confirmação por e-mail. Clique nele em até 24 horas; depois, o administrador analisará o endereço.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>Confira seu e-mail para encontrar o link de confirmação</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>O endereço é curto demais</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>Nenhum endereço ainda</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>Adicione seu primeiro endereço de saque. A aprovação costuma levar menos de 24 horas.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>Aguardando confirmação por e-mail</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>Aguardando aprovação da corretora</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>Aguardando inclusão na lista de permissões</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>Aprovado</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>Rejeitado</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>Expirado</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>Reenviar e-mail</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>Remover este endereço?</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>Endereço removido</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>Copiado</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>Não foi possível criar o alerta. Tente novamente.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>Tempo gráfico</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>Não foi possível abrir o link</translation>
    </message>
</context>
</TS>
