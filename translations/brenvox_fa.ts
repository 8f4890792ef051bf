<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>بازارها</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>نمودار</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>معاملات</translation>
    </message>
    <message>
        <source>history</source>
        <translation>تاریخچه</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>پروفایل</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>دوباره خوش آمدید</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>ورود</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>ثبت‌نام</translation>
    </message>
    <message>
        <source>email</source>
        <translation>ایمیل</translation>
    </message>
    <message>
        <source>password</source>
        <translation>رمز عبور</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>رمز عبور را فراموش کرده‌اید؟</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>وارد حساب معاملاتی خود شوید</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>حساب کاربری ندارید؟ </translation>
    </message>
    <message>
        <source>account</source>
        <translation>حساب کاربری</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>احراز هویت</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>کیف پول و دارایی‌ها</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>برنامه معرفی</translation>
    </message>
    <message>
        <source>features</source>
        <translation>امکانات</translation>
    </message>
    <message>
        <source>support</source>
        <translation>پشتیبانی</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>مرکز راهنما</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>گفتگوی آنلاین</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>اسناد حقوقی</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>خروج از حساب</translation>
    </message>
    <message>
        <source>language</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>ظاهر</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>اعلان‌ها</translation>
    </message>
    <message>
        <source>security</source>
        <translation>امنیت</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>تغییر رمز عبور</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>تأیید دومرحله‌ای</translation>
    </message>
    <message>
        <source>about</source>
        <translation>درباره</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>خرید</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>فروش</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>پوزیشن‌های باز</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>سفارش‌های در انتظار</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>مجموع دارایی‌ها</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>حساب‌ها</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>علاقه‌مندی‌ها</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>به‌زودی</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>واریز</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>برداشت</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>انتقال</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>انتخاب حساب</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>معامله بازی ندارید</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>ایجاد حساب</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>به هزاران معامله‌گر بپیوندید</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>نام</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>نام خانوادگی</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>شماره تلفن</translation>
    </message>
    <message>
        <source>country</source>
        <translation>کشور</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>کد معرف (اختیاری)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>تکرار رمز عبور</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>موافقم با </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>قوانین و مقررات</translation>
    </message>
    <message>
        <source>and</source>
        <translation> و </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>سیاست حریم خصوصی</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>قبلاً ثبت‌نام کرده‌اید؟ </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>رمز عبور را فراموش کرده‌اید؟</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>ایمیل خود را وارد کنید تا یک کد تأیید ۶ رقمی برایتان بفرستیم.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>ارسال کد بازیابی</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>ایمیل خود را بررسی کنید</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>کد ۶ رقمی به این نشانی ارسال شد: </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>ارسال دوباره کد</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>تأیید کد</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>کد تا ۱۵ دقیقه دیگر منقضی می‌شود</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>رمز عبور جدید</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>یک رمز عبور قوی برای حساب خود بسازید.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>بازنشانی رمز عبور</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>حداقل ۶ کاراکتر</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>رمزهای عبور یکسان هستند</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>آدرس ایمیل</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>تاریخچه معاملات</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>خلاصه</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>سواپ</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>کمیسیون</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>مجموع اکوئیتی</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>موجودی کیف پول</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>ایجاد حساب جدید</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>موجودی</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>اکوئیتی</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>تاریخچه تراکنش‌ها</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>ترجیحات</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>نمادها</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>سیگنال‌های معاملاتی</translation>
    </message>
    <message>
        <source>news</source>
        <translation>اخبار</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>تقویم اقتصادی</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>نوسانات قیمت</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>معاملاتی</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>مالی</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>عملیات</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>ترجیحات بین همه دستگاه‌های شما همگام می‌شوند</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>اعلان‌ها برای نمادهای موجود در علاقه‌مندی‌ها ارسال می‌شوند.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>مدیریت علاقه‌مندی‌ها</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>افزودن نماد...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>برای جابه‌جایی، انگشت خود را نگه دارید</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>هنوز اعلانی ندارید</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>پاک کردن همه</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>تغییر حساب</translation>
    </message>
    <message>
        <source>forex</source>
        <translation>فارکس</translation>
    </message>
    <message>
        <source>crypto</source>
        <translation>ارز دیجیتال</translation>
    </message>
    <message>
        <source>indices</source>
        <translation>شاخص‌ها</translation>
    </message>
    <message>
        <source>commodities</source>
        <translation>کالاها</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>احراز هویت کامل</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>در انتظار بررسی</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>احراز نشده</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>مراحل احراز هویت</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>اطلاعات شخصی</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>تأیید هویت</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>آدرس محل سکونت</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>تکمیل شده</translation>
    </message>
    <message>
        <source>start</source>
        <translation>شروع</translation>
    </message>
    <message>
        <source>status</source>
        <translation>وضعیت</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>رمز عبور فعلی</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>تکرار رمز عبور جدید</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>به‌روزرسانی رمز عبور</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>مشخصات قرارداد</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>اسپرد و کمیسیون</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>نرخ‌های سواپ</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>مارجین</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>کد معرف شما</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>سفارش جدید</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>لغو</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>اعمال</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>بازنشانی</translation>
    </message>
    <message>
        <source>close</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>تأیید</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>اندیکاتورها</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>حجم (لات)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>قیمت ورود</translation>
    </message>
    <message>
        <source>stop_loss</source>
        <translation>حد ضرر</translation>
    </message>
    <message>
        <source>take_profit</source>
        <translation>حد سود</translation>
    </message>
    <message>
        <source>market_execution</source>
        <translation>اجرا به قیمت بازار</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>جستجوی نماد</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>هشدار قیمت</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>بازگشت به پیش‌فرض‌ها</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>افزودن سطح</translation>
    </message>
    <message>
        <source>add</source>
        <translation>افزودن</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>حجم بستن</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>حسابی انتخاب نشده است</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>نمای کلی</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>سطوح</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>مسابقات</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>مجموع کش‌بک</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>مجموع بونوس</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>لات‌های معامله‌شده</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>مزایای شما</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>کش‌بک</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>بونوس واریز</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>تخفیف اسپرد</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>تخفیف سواپ</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>برداشت رایگان</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>مسابقات فعال</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>مسابقه فعالی وجود ندارد</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>روز مانده</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>پایان یافته</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>شرکت‌کننده</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>مشاهده جدول رده‌بندی</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>شرکت در مسابقه</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>هنوز سابقه پاداشی ندارید</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>با معامله و واریز پاداش بگیرید</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>برای هر لات</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>اعتبار</translation>
    </message>
    <message>
        <source>off</source>
        <translation>تخفیف</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ ماه</translation>
    </message>
    <message>
        <source>current</source>
        <translation>فعلی</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>حداقل اکوئیتی</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>به بالاترین سطح رسیده‌اید</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>به مسابقه پیوستید!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>هنوز شرکت‌کننده‌ای نیست</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>بستن پوزیشن‌ها</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>بستن همه</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>بر اساس نماد</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>بونوس</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>مارجین آزاد</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>سطح مارجین</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>به‌روزرسانی SL / TP</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>به‌روزرسانی سفارش</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>ثبت سفارش</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>سفارش در انتظاری ندارید</translation>
    </message>
    <message>
        <source>buy_limit</source>
        <translation>خرید لیمیت</translation>
    </message>
    <message>
        <source>sell_limit</source>
        <translation>فروش لیمیت</translation>
    </message>
    <message>
        <source>buy_stop</source>
        <translation>خرید استاپ</translation>
    </message>
    <message>
        <source>sell_stop</source>
        <translation>فروش استاپ</translation>
    </message>
    <message>
        <source>net</source>
        <translation>خالص</translation>
    </message>
    <message>
        <source>gross</source>
        <translation>ناخالص</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>تیکت</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>زمان باز شدن</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>بستن معامله</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>این پوزیشن بسته شود؟</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>این سفارش لغو شود؟</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← برای بستن بکشید  •  برای ویرایش بکشید →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>معامله بسته شد</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>سفارش لغو شد</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>ابتدا یک حساب انتخاب کنید</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>هر دو پاداش می‌گیرید</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>سهم شما</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>سهم دوستتان</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>وقتی دوستتان اولین واریز خود را انجام دهد</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>دوستانتان را دعوت کنید و درآمد کسب کنید</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>کد کپی شد!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>لینک کپی شد!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>اشتراک‌گذاری لینک</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>سطح شما</translation>
    </message>
    <message>
        <source>next</source>
        <translation>بعدی</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>دوست</translation>
    </message>
    <message>
        <source>target</source>
        <translation>هدف</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>مجموع درآمد</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>معامله‌گران فعال</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>چطور کار می‌کند</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>دوستانتان معامله می‌کنند</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>کسب درآمد</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>لینک اختصاصی خود را برای دوستانتان بفرستید</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>آن‌ها ثبت‌نام می‌کنند و معامله را شروع می‌کنند</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>کمیسیون را فوراً دریافت کنید</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>خروجی صورت‌حساب</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>صورت‌حساب</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>متن قالب‌بندی‌شده</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>صفحه‌گسترده</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>معامله در این بازه</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>معامله‌ای برای خروجی گرفتن وجود ندارد</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>صورت‌حساب در کلیپ‌بورد کپی شد</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>فایل CSV در کلیپ‌بورد کپی شد</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>آدرس‌های برداشت</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>افزودن آدرس</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>ثبت آدرس</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>آدرس کیف پول خود را جای‌گذاری کنید</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>برچسب (اختیاری، مثلاً Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>یک لینک تأیید به ایمیل شما ارسال می‌شود. ظرف ۲۴ ساعت روی آن کلیک کنید؛ سپس مدیر آدرس را بررسی می‌کند.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>لینک تأیید را در ایمیل خود پیدا کنید</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>آدرس بیش از حد کوتاه است</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>هنوز آدرسی ثبت نشده است</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>اولین آدرس برداشت خود را اضافه کنید. تأیید معمولاً کمتر از ۲۴ ساعت طول می‌کشد.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>در انتظار تأیید ایمیل</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>در انتظار تأیید بروکر</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>در انتظار ثبت در لیست سفید</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>تأیید شده</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>رد شده</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>منقضی شده</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>ارسال دوباره ایمیل</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>این آدرس حذف شود؟</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>آدرس حذف شد</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>کپی شد</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>تنظیم هشدار انجام نشد. دوباره تلاش کنید.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>تایم‌فریم</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>باز کردن لینک ممکن نشد</translation>
    </message>
    <message>
        <source>update_available</source>
        <translation>نسخه جدید موجود است</translation>
    </message>
    <message>
        <source>update_required</source>
        <translation>به‌روزرسانی لازم است</translation>
    </message>
    <message>
        <source>update_body</source>
        <translation>نسخه جدیدی از Brenvox منتشر شده است. برای دریافت جدیدترین امکانات و رفع اشکالات، همین حالا به‌روزرسانی کنید.</translation>
    </message>
    <message>
        <source>update_now</source>
        <translation>به‌روزرسانی</translation>
    </message>
    <message>
        <source>update_later</source>
        <translation>بعداً</translation>
    </message>
</context>
</TS>
