<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>बाज़ार</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>चार्ट</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>ट्रेड</translation>
    </message>
    <message>
        <source>history</source>
        <translation>इतिहास</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>प्रोफ़ाइल</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>वापसी पर स्वागत है</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>साइन इन करें</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>साइन अप करें</translation>
    </message>
    <message>
        <source>email</source>
        <translation>ईमेल</translation>
    </message>
    <message>
        <source>password</source>
        <translation>पासवर्ड</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>पासवर्ड भूल गए?</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>अपने ट्रेडिंग खाते में साइन इन करें</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>खाता नहीं है? </translation>
    </message>
    <message>
        <source>account</source>
        <translation>खाता</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>सत्यापन</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>वॉलेट और एसेट्स</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>रेफ़रल प्रोग्राम</translation>
    </message>
    <message>
        <source>features</source>
        <translation>सुविधाएँ</translation>
    </message>
    <message>
        <source>support</source>
        <translation>सहायता</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>सहायता केंद्र</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>लाइव चैट</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>कानूनी दस्तावेज़</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>सेटिंग्स</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>लॉग आउट</translation>
    </message>
    <message>
        <source>language</source>
        <translation>भाषा</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>रूप-रंग</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>सूचनाएँ</translation>
    </message>
    <message>
        <source>security</source>
        <translation>सुरक्षा</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>पासवर्ड बदलें</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>दो-चरणीय सत्यापन</translation>
    </message>
    <message>
        <source>about</source>
        <translation>ऐप के बारे में</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>खरीदें</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>बेचें</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>ओपन पोज़िशन</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>पेंडिंग ऑर्डर</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>कुल एसेट्स</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>खाते</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>पसंदीदा</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>जल्द आ रहा है</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>जमा करें</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>निकासी करें</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>ट्रांसफ़र करें</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>खाता चुनें</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>कोई ओपन ट्रेड नहीं</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>खाता बनाएँ</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>हज़ारों ट्रेडर्स से जुड़ें</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>पहला नाम</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>उपनाम</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>फ़ोन नंबर</translation>
    </message>
    <message>
        <source>country</source>
        <translation>देश</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>रेफ़रल कोड (वैकल्पिक)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>पासवर्ड की पुष्टि करें</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>मैं इनसे सहमत हूँ: </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>नियम और शर्तें</translation>
    </message>
    <message>
        <source>and</source>
        <translation> और </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>गोपनीयता नीति</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>पहले से खाता है? </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>पासवर्ड भूल गए?</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>अपना ईमेल पता दर्ज करें, हम आपको 6 अंकों का सत्यापन कोड भेजेंगे।</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>रीसेट कोड भेजें</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>अपना ईमेल देखें</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>हमने 6 अंकों का कोड यहाँ भेजा है: </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>कोड दोबारा भेजें</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>कोड सत्यापित करें</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>कोड 15 मिनट में समाप्त हो जाएगा</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>नया पासवर्ड</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>अपने खाते के लिए एक मज़बूत पासवर्ड बनाएँ।</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>पासवर्ड रीसेट करें</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>कम से कम 6 अक्षर</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>पासवर्ड मेल खाते हैं</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>ईमेल पता</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>ट्रेड इतिहास</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>सारांश</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>स्वैप</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>कमीशन</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>कुल इक्विटी</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>वॉलेट बैलेंस</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>नया खाता बनाएँ</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>बैलेंस</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>इक्विटी</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>लेन-देन इतिहास</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>प्राथमिकताएँ</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>इंस्ट्रूमेंट्स</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>ट्रेडिंग सिग्नल</translation>
    </message>
    <message>
        <source>news</source>
        <translation>समाचार</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>आर्थिक कैलेंडर</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>कीमतों में उतार-चढ़ाव</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>ट्रेडिंग</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>वित्तीय</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>गतिविधियाँ</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>प्राथमिकताएँ आपके सभी डिवाइस पर सिंक होती हैं</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>सूचनाएँ पसंदीदा इंस्ट्रूमेंट्स के लिए भेजी जाती हैं।</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>पसंदीदा प्रबंधित करें</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>सिंबल जोड़ें...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>क्रम बदलने के लिए देर तक दबाएँ</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>अभी कोई सूचना नहीं</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>सभी हटाएँ</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>खाता बदलें</translation>
    </message>
    <message>
        <source>forex</source>
        <translation>फ़ॉरेक्स</translation>
    </message>
    <message>
        <source>crypto</source>
        <translation>क्रिप्टो</translation>
    </message>
    <message>
        <source>indices</source>
        <translation>सूचकांक</translation>
    </message>
    <message>
        <source>commodities</source>
        <translation>कमोडिटी</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>पूरी तरह सत्यापित</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>समीक्षा लंबित</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>सत्यापित नहीं</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>सत्यापन के चरण</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>व्यक्तिगत विवरण</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>पहचान सत्यापन</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>आवासीय पता</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>पूर्ण</translation>
    </message>
    <message>
        <source>start</source>
        <translation>शुरू करें</translation>
    </message>
    <message>
        <source>status</source>
        <translation>स्थिति</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>पुराना पासवर्ड</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>नए पासवर्ड की पुष्टि करें</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>पासवर्ड अपडेट करें</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>कॉन्ट्रैक्ट विनिर्देश</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>स्प्रेड और कमीशन</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>स्वैप दरें</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>मार्जिन</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>फिर से कोशिश करें</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>आपका रेफ़रल कोड</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>नया ऑर्डर</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>रद्द करें</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>लागू करें</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>रीसेट करें</translation>
    </message>
    <message>
        <source>close</source>
        <translation>बंद करें</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>पुष्टि करें</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>इंडिकेटर</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>वॉल्यूम (लॉट)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>एंट्री प्राइस</translation>
    </message>
    <message>
        <source>stop_loss</source>
        <translation>स्टॉप लॉस</translation>
    </message>
    <message>
        <source>take_profit</source>
        <translation>टेक प्रॉफ़िट</translation>
    </message>
    <message>
        <source>market_execution</source>
        <translation>मार्केट एक्ज़ीक्यूशन</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>सिंबल खोजें</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>प्राइस अलर्ट</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>डिफ़ॉल्ट पर रीसेट करें</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>लेवल जोड़ें</translation>
    </message>
    <message>
        <source>add</source>
        <translation>जोड़ें</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>बंद करने का वॉल्यूम</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>कोई खाता नहीं चुना गया</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>अवलोकन</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>टियर</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>प्रतियोगिताएँ</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>कुल कैशबैक</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>कुल बोनस</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>ट्रेड किए गए लॉट</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>आपके लाभ</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>कैशबैक</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>डिपॉज़िट बोनस</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>स्प्रेड पर छूट</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>स्वैप पर छूट</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>मुफ़्त निकासी</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>सक्रिय प्रतियोगिताएँ</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>कोई सक्रिय प्रतियोगिता नहीं</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>दिन शेष</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>समाप्त</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>प्रतिभागी</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>लीडरबोर्ड देखें</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>प्रतियोगिता में शामिल हों</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>अभी कोई रिवॉर्ड इतिहास नहीं</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>रिवॉर्ड पाने के लिए ट्रेड और डिपॉज़िट करें</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>प्रति लॉट</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>क्रेडिट</translation>
    </message>
    <message>
        <source>off</source>
        <translation>छूट</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ माह</translation>
    </message>
    <message>
        <source>current</source>
        <translation>मौजूदा</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>न्यूनतम इक्विटी</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>सर्वोच्च टियर हासिल</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>आप प्रतियोगिता में शामिल हो गए!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>अभी कोई प्रविष्टि नहीं</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>पोज़िशन बंद करें</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>सभी बंद करें</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>सिंबल के अनुसार</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>बोनस</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>फ़्री मार्जिन</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>मार्जिन लेवल</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>SL / TP अपडेट करें</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>ऑर्डर अपडेट करें</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>ऑर्डर दें</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>कोई पेंडिंग ऑर्डर नहीं</translation>
    </message>
    <message>
        <source>buy_limit</source>
        <translation>बाय लिमिट</translation>
    </message>
    <message>
        <source>sell_limit</source>
        <translation>सेल लिमिट</translation>
    </message>
    <message>
        <source>buy_stop</source>
        <translation>बाय स्टॉप</translation>
    </message>
    <message>
        <source>sell_stop</source>
        <translation>सेल स्टॉप</translation>
    </message>
    <message>
        <source>net</source>
        <translation>नेट</translation>
    </message>
    <message>
        <source>gross</source>
        <translation>ग्रॉस</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>टिकट</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>खुलने का समय</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>ट्रेड बंद करें</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>यह पोज़िशन बंद करें?</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>यह ऑर्डर रद्द करें?</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← बंद करने के लिए स्वाइप करें  •  एडिट करने के लिए स्वाइप करें →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>ट्रेड बंद हो गया</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>ऑर्डर रद्द हो गया</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>पहले एक खाता चुनें</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>दोनों को मिलेगा इनाम</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>आपको मिलेगा</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>दोस्त को मिलेगा</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>जब आपका दोस्त अपना पहला डिपॉज़िट करे</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>दोस्तों को बुलाएँ और कमाएँ</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>कोड कॉपी हो गया!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>लिंक कॉपी हो गया!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>लिंक शेयर करें</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>आपका लेवल</translation>
    </message>
    <message>
        <source>next</source>
        <translation>अगला</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>दोस्त</translation>
    </message>
    <message>
        <source>target</source>
        <translation>लक्ष्य</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>कुल कमाई</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>सक्रिय ट्रेडर्स</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>यह कैसे काम करता है</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>दोस्त ट्रेड करते हैं</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>पैसे कमाएँ</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>अपना यूनिक लिंक दोस्तों को भेजें</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>वे रजिस्टर करके ट्रेडिंग शुरू करते हैं</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>तुरंत कमीशन पाएँ</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>स्टेटमेंट एक्सपोर्ट करें</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>स्टेटमेंट</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>फ़ॉर्मैट किया गया टेक्स्ट</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>स्प्रेडशीट</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>ट्रेड इस अवधि में</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>एक्सपोर्ट करने के लिए कोई ट्रेड नहीं</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>स्टेटमेंट क्लिपबोर्ड पर कॉपी हो गया</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>CSV क्लिपबोर्ड पर कॉपी हो गया</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>निकासी पते</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>पता जोड़ें</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>पता सबमिट करें</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>अपना वॉलेट पता पेस्ट करें</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>लेबल (वैकल्पिक, जैसे Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>आपको ईमेल पर एक पुष्टिकरण लिंक भेजा जाएगा। 24 घंटे के भीतर उस पर क्लिक करें, उसके बाद एडमिन पते की समीक्षा करेगा।</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>पुष्टिकरण लिंक के लिए अपना ईमेल देखें</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>पता बहुत छोटा है</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>अभी कोई पता नहीं</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>अपना पहला निकासी पता जोड़ें। स्वीकृति में आमतौर पर 24 घंटे से कम समय लगता है।</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>ईमेल पुष्टि की प्रतीक्षा है</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>ब्रोकर की स्वीकृति की प्रतीक्षा है</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>व्हाइटलिस्ट में जोड़े जाने की प्रतीक्षा है</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>स्वीकृत</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>अस्वीकृत</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>समय-सीमा समाप्त</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>ईमेल दोबारा भेजें</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>हटाएँ</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>यह पता हटाएँ?</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>पता हटा दिया गया</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>कॉपी हो गया</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>अलर्ट सेट नहीं हो सका। फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>टाइमफ़्रेम</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>लिंक नहीं खुल सका</translation>
    </message>
</context>
</TS>
