<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uz" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>Bozorlar</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>Grafik</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>Savdolar</translation>
    </message>
    <message>
        <source>history</source>
        <translation>Tarix</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>Xush kelibsiz</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>Kirish</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>Ro'yxatdan o'tish</translation>
    </message>
    <message>
        <source>email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Parol</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>Parolni unutdingizmi?</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>Savdo hisobingizga kiring</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>Hisobingiz yo'qmi? </translation>
    </message>
    <message>
        <source>account</source>
        <translation>HISOB</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>Verifikatsiya</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>Hamyon va aktivlar</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>Referal dasturi</translation>
    </message>
    <message>
        <source>features</source>
        <translation>IMKONIYATLAR</translation>
    </message>
    <message>
        <source>support</source>
        <translation>QO'LLAB-QUVVATLASH</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>Yordam markazi</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>Onlayn chat</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>Huquqiy hujjatlar</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Sozlamalar</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>Chiqish</translation>
    </message>
    <message>
        <source>language</source>
        <translation>Til</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>Ko'rinish</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>Bildirishnomalar</translation>
    </message>
    <message>
        <source>security</source>
        <translation>Xavfsizlik</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>Parolni o'zgartirish</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>Ikki bosqichli himoya</translation>
    </message>
    <message>
        <source>about</source>
        <translation>Ilova haqida</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>SOTIB OLISH</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>SOTISH</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>Ochiq pozitsiyalar</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>Kutilayotgan orderlar</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>Jami aktivlar</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>Hisoblar</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>Sevimlilar</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>Tez orada</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>Depozit</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>Pul yechish</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>O'tkazma</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>Hisobni tanlang</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>Ochiq savdolar yo'q</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>Hisob yaratish</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>Minglab treyderlarga qo'shiling</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>Ism</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>Familiya</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>Telefon raqami</translation>
    </message>
    <message>
        <source>country</source>
        <translation>Mamlakat</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>Referal kod (ixtiyoriy)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>Parolni tasdiqlang</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>Men quyidagilarga roziman: </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>Foydalanish shartlari</translation>
    </message>
    <message>
        <source>and</source>
        <translation> va </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>Maxfiylik siyosati</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>Hisobingiz bormi? </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>Parolni unutdingizmi?</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>Elektron pochta manzilingizni kiriting, biz sizga 6 xonali tasdiqlash kodini yuboramiz.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>Tiklash kodini yuborish</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>Pochtangizni tekshiring</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>6 xonali kod quyidagi manzilga yuborildi: </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>Kodni qayta yuborish</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>Kodni tasdiqlash</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>Kod 15 daqiqa amal qiladi</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>Yangi parol</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>Hisobingiz uchun mustahkam parol o'ylab toping.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>Parolni tiklash</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>Kamida 6 ta belgi</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>Parollar mos keladi</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>Elektron pochta manzili</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>Savdolar tarixi</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>Xulosa</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>Svop</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>Komissiya</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>Jami ekviti</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>Hamyon balansi</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>Yangi hisob ochish</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>Balans</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>Ekviti</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>Tranzaksiyalar tarixi</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>Parametrlar</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>Instrumentlar</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>Savdo signallari</translation>
    </message>
    <message>
        <source>news</source>
        <translation>Yangiliklar</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>Iqtisodiy kalendar</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>Narx o'zgarishlari</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>Savdo</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>Moliya</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>Amallar</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>Parametrlar barcha qurilmalarda sinxronlanadi</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>Bildirishnomalar Sevimlilar ro'yxatidagi instrumentlar uchun yuboriladi.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>Sevimlilarni boshqarish</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>Simvol qo'shish...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>Tartibni o'zgartirish uchun bosib turing</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>Hozircha bildirishnomalar yo'q</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>Hammasini tozalash</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>Hisobni almashtirish</translation>
    </message>
    <message>
        <source>forex</source>
        <translation>Forex</translation>
    </message>
    <message>
        <source>crypto</source>
        <translation>Kripto</translation>
    </message>
    <message>
        <source>indices</source>
        <translation>Indekslar</translation>
    </message>
    <message>
        <source>commodities</source>
        <translation>Xomashyo tovarlari</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>To'liq tasdiqlangan</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>Ko'rib chiqilmoqda</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>Tasdiqlanmagan</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>Verifikatsiya bosqichlari</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>Shaxsiy ma'lumotlar</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>Shaxsni tasdiqlash</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>Yashash manzili</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>Bajarildi</translation>
    </message>
    <message>
        <source>start</source>
        <translation>Boshlash</translation>
    </message>
    <message>
        <source>status</source>
        <translation>Holat</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>Joriy parol</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>Yangi parolni tasdiqlang</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>Parolni yangilash</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>Kontrakt spetsifikatsiyalari</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>Spred va komissiya</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>Svop stavkalari</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>Marja</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Qayta urinish</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>Sizning referal kodingiz</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>Yangi order</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Bekor qilish</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>Qo'llash</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>Tiklash</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Yopish</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Tasdiqlash</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>Indikatorlar</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>Hajm (lot)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>Kirish narxi</translation>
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
        <translation>Bozor narxida ijro</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>Simvol qidirish</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>Narx ogohlantirishi</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>Standart sozlamalarni tiklash</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>Daraja qo'shish</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Qo'shish</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>Yopiladigan hajm</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>Hisob tanlanmagan</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>Umumiy ko'rinish</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>Darajalar</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>Tanlovlar</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>Jami keshbek</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>Jami bonus</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>Savdo qilingan lotlar</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>SIZNING IMTIYOZLARINGIZ</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>Keshbek</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>Depozit bonusi</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>Spred chegirmasi</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>Svop chegirmasi</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>Bepul pul yechish</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>FAOL TANLOVLAR</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>Faol tanlovlar yo'q</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>kun qoldi</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>Yakunlandi</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>ishtirokchi</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>Reytingni ko'rish</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>Tanlovga qo'shilish</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>Hozircha mukofotlar tarixi yo'q</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>Mukofot olish uchun savdo qiling va depozit kiriting</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>har bir lot uchun</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>kredit</translation>
    </message>
    <message>
        <source>off</source>
        <translation>chegirma</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ oy</translation>
    </message>
    <message>
        <source>current</source>
        <translation>JORIY</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>Minimal ekviti</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>ENG YUQORI DARAJAGA ERISHILDI</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>Tanlovga qo'shildingiz!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>Hozircha ishtirokchilar yo'q</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>Pozitsiyalarni yopish</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>Hammasini yopish</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>Simvol bo'yicha</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>Bonus</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>Erkin marja</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>Marja darajasi</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>SL / TP NI YANGILASH</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>ORDERNI YANGILASH</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>ORDER JOYLASHTIRISH</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>Kutilayotgan orderlar yo'q</translation>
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
        <translation>Sof</translation>
    </message>
    <message>
        <source>gross</source>
        <translation>Yalpi</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>Tiket</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>Ochilish</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>Savdoni yopish</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>Bu pozitsiya yopilsinmi?</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>Bu order bekor qilinsinmi?</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← yopish uchun suring  •  tahrirlash uchun suring →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>Savdo yopildi</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>Order bekor qilindi</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>Avval hisobni tanlang</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>Ikkalangiz ham mukofot olasiz</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>Siz olasiz</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>Do'stingiz oladi</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>Do'stingiz birinchi depozitini kiritganda</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>Do'stlarni taklif qiling va daromad oling</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>Kod nusxalandi!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>Havola nusxalandi!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>Havolani ulashish</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>Sizning darajangiz</translation>
    </message>
    <message>
        <source>next</source>
        <translation>Keyingi</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>do'st</translation>
    </message>
    <message>
        <source>target</source>
        <translation>maqsad</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>Jami daromad</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>Faol treyderlar</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>Bu qanday ishlaydi</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>Do'stlar savdo qiladi</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>Daromad oling</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>Shaxsiy havolangizni do'stlaringizga yuboring</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>Ular ro'yxatdan o'tib, savdoni boshlaydi</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>Komissiyani darhol oling</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>Hisobotni eksport qilish</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>Hisobot</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>Formatlangan matn</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>Jadval</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>ta savdo (davr ichida)</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>Eksport qilish uchun savdolar yo'q</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>Hisobot buferga nusxalandi</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>CSV buferga nusxalandi</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>Pul yechish manzillari</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>Manzil qo'shish</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>Manzilni yuborish</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>Hamyon manzilingizni joylashtiring</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>Belgi (ixtiyoriy, masalan Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>Elektron pochtangizga tasdiqlash havolasi yuboriladi. Uni 24 soat ichida bosing, so'ng administrator manzilni ko'rib chiqadi.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>Tasdiqlash havolasini elektron pochtangizdan toping</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>Manzil juda qisqa</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>Hozircha manzillar yo'q</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>Birinchi pul yechish manzilingizni qo'shing. Tasdiqlash odatda 24 soatdan kam vaqt oladi.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>Elektron pochta orqali tasdiqlash kutilmoqda</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>Broker tasdig'i kutilmoqda</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>Oq ro'yxatga kiritilishi kutilmoqda</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>Tasdiqlandi</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>Rad etildi</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>Muddati o'tgan</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>Xatni qayta yuborish</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>O'chirish</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>Bu manzil o'chirilsinmi?</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>Manzil o'chirildi</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>Nusxalandi</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>Ogohlantirishni o'rnatib bo'lmadi. Qayta urinib ko'ring.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>Taymfreym</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>Havolani ochib bo'lmadi</translation>
    </message>
</context>
</TS>
