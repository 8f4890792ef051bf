<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>الأسواق</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>الرسم البياني</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>الصفقات</translation>
    </message>
    <message>
        <source>history</source>
        <translation>السجل</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>الملف الشخصي</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>مرحبًا بعودتك</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>تسجيل الدخول</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>التسجيل</translation>
    </message>
    <message>
        <source>email</source>
        <translation>البريد الإلكتروني</translation>
    </message>
    <message>
        <source>password</source>
        <translation>كلمة المرور</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>هل نسيت كلمة المرور؟</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>سجّل الدخول إلى حساب التداول الخاص بك</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>ليس لديك حساب؟ </translation>
    </message>
    <message>
        <source>account</source>
        <translation>الحساب</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>التحقق</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>المحفظة والأصول</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>برنامج الإحالة</translation>
    </message>
    <message>
        <source>features</source>
        <translation>الميزات</translation>
    </message>
    <message>
        <source>support</source>
        <translation>الدعم</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>مركز المساعدة</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>الدردشة المباشرة</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>المستندات القانونية</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>تسجيل الخروج</translation>
    </message>
    <message>
        <source>language</source>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>المظهر</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>الإشعارات</translation>
    </message>
    <message>
        <source>security</source>
        <translation>الأمان</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>تغيير كلمة المرور</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>المصادقة الثنائية</translation>
    </message>
    <message>
        <source>about</source>
        <translation>حول التطبيق</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>شراء</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>بيع</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>المراكز المفتوحة</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>الأوامر المعلقة</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>إجمالي الأصول</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>الحسابات</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>المفضلة</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>قريبًا</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>إيداع</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>سحب</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>تحويل</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>اختر الحساب</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>لا توجد صفقات مفتوحة</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>إنشاء حساب</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>انضم إلى آلاف المتداولين</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>الاسم الأول</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>اسم العائلة</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>رقم الهاتف</translation>
    </message>
    <message>
        <source>country</source>
        <translation>الدولة</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>رمز الإحالة (اختياري)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>تأكيد كلمة المرور</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>أوافق على </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>الشروط والأحكام</translation>
    </message>
    <message>
        <source>and</source>
        <translation> و </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>سياسة الخصوصية</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>لديك حساب بالفعل؟ </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>هل نسيت كلمة المرور؟</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>أدخل بريدك الإلكتروني وسنرسل إليك رمز تحقق مكوّنًا من 6 أرقام.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>إرسال رمز إعادة التعيين</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>تحقق من بريدك الإلكتروني</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>أرسلنا رمزًا مكوّنًا من 6 أرقام إلى </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>إعادة إرسال الرمز</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>تأكيد الرمز</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>تنتهي صلاحية الرمز خلال 15 دقيقة</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>كلمة مرور جديدة</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>أنشئ كلمة مرور قوية لحسابك.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>إعادة تعيين كلمة المرور</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>6 أحرف على الأقل</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>كلمتا المرور متطابقتان</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>عنوان البريد الإلكتروني</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>سجل الصفقات</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>الملخص</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>السواب</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>العمولة</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>إجمالي حقوق الملكية</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>رصيد المحفظة</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>إنشاء حساب جديد</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>الرصيد</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>حقوق الملكية</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>سجل المعاملات</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>التفضيلات</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>الأدوات</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>إشارات التداول</translation>
    </message>
    <message>
        <source>news</source>
        <translation>الأخبار</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>المفكرة الاقتصادية</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>تحركات الأسعار</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>التداول</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>العمليات المالية</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>العمليات</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>تتم مزامنة التفضيلات عبر جميع أجهزتك</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>تُرسل الإشعارات للأدوات الموجودة في المفضلة.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>إدارة المفضلة</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>إضافة رمز...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>اضغط مطولًا لإعادة الترتيب</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>لا توجد إشعارات بعد</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>مسح الكل</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>تبديل الحساب</translation>
    </message>
    <message>
        <source>forex</source>
        <translation>الفوركس</translation>
    </message>
    <message>
        <source>crypto</source>
        <translation>العملات المشفرة</translation>
    </message>
    <message>
        <source>indices</source>
        <translation>المؤشرات</translation>
    </message>
    <message>
        <source>commodities</source>
        <translation>السلع</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>تم التحقق بالكامل</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>قيد المراجعة</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>لم يتم التحقق</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>خطوات التحقق</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>البيانات الشخصية</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>التحقق من الهوية</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>عنوان السكن</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>مكتمل</translation>
    </message>
    <message>
        <source>start</source>
        <translation>ابدأ</translation>
    </message>
    <message>
        <source>status</source>
        <translation>الحالة</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>كلمة المرور الحالية</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>تأكيد كلمة المرور الجديدة</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>تحديث كلمة المرور</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>مواصفات العقود</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>السبريد والعمولة</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>أسعار السواب</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>الهامش</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>رمز الإحالة الخاص بك</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>أمر جديد</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>تطبيق</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>إعادة تعيين</translation>
    </message>
    <message>
        <source>close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>تأكيد</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>المؤشرات الفنية</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>الحجم (لوت)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>سعر الدخول</translation>
    </message>
    <message>
        <source>stop_loss</source>
        <translation>وقف الخسارة</translation>
    </message>
    <message>
        <source>take_profit</source>
        <translation>جني الأرباح</translation>
    </message>
    <message>
        <source>market_execution</source>
        <translation>التنفيذ بسعر السوق</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>البحث عن رمز</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>تنبيه السعر</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>استعادة الإعدادات الافتراضية</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>إضافة مستوى</translation>
    </message>
    <message>
        <source>add</source>
        <translation>إضافة</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>الحجم المراد إغلاقه</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>لم يتم اختيار حساب</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>نظرة عامة</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>المستويات</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>المسابقات</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>إجمالي الاسترداد النقدي</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>إجمالي المكافآت</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>اللوتات المتداولة</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>مزاياك</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>استرداد نقدي</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>مكافأة الإيداع</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>خصم على السبريد</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>خصم على السواب</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>سحوبات مجانية</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>المسابقات الجارية</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>لا توجد مسابقات جارية</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>أيام متبقية</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>انتهت</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>مشارك</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>عرض لوحة المتصدرين</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>الانضمام إلى المسابقة</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>لا يوجد سجل مكافآت بعد</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>تداول وأودِع لتحصل على المكافآت</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>لكل لوت</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>رصيد إضافي</translation>
    </message>
    <message>
        <source>off</source>
        <translation>خصم</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ شهر</translation>
    </message>
    <message>
        <source>current</source>
        <translation>الحالي</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>الحد الأدنى لحقوق الملكية</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>تم بلوغ أعلى مستوى</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>تم الانضمام إلى المسابقة!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>لا توجد مشاركات بعد</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>إغلاق المراكز</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>إغلاق الكل</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>حسب الرمز</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>المكافأة</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>الهامش الحر</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>مستوى الهامش</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>تحديث SL / TP</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>تحديث الأمر</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>تنفيذ الأمر</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>لا توجد أوامر معلقة</translation>
    </message>
    <message>
        <source>buy_limit</source>
        <translation>شراء محدد</translation>
    </message>
    <message>
        <source>sell_limit</source>
        <translation>بيع محدد</translation>
    </message>
    <message>
        <source>buy_stop</source>
        <translation>شراء إيقاف</translation>
    </message>
    <message>
        <source>sell_stop</source>
        <translation>بيع إيقاف</translation>
    </message>
    <message>
        <source>net</source>
        <translation>صافي</translation>
    </message>
    <message>
        <source>gross</source>
        <translation>إجمالي</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>التذكرة</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>الفتح</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>إغلاق الصفقة</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>هل تريد إغلاق هذا المركز؟</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>هل تريد إلغاء هذا الأمر؟</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← اسحب للإغلاق  •  اسحب للتعديل →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>تم إغلاق الصفقة</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>تم إلغاء الأمر</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>اختر حسابًا أولًا</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>مكافأة للطرفين</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>تحصل أنت على</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>يحصل صديقك على</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>عندما يُجري صديقك أول إيداع له</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>ادعُ أصدقاءك واربح</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>تم نسخ الرمز!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>تم نسخ الرابط!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>مشاركة الرابط</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>مستواك</translation>
    </message>
    <message>
        <source>next</source>
        <translation>التالي</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>أصدقاء</translation>
    </message>
    <message>
        <source>target</source>
        <translation>الهدف</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>إجمالي الأرباح</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>المتداولون النشطون</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>كيف يعمل البرنامج</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>أصدقاؤك يتداولون</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>اربح المال</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>أرسل رابطك الخاص إلى أصدقائك</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>يسجّلون ويبدؤون التداول</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>احصل على العمولات فورًا</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>تصدير كشف الحساب</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>كشف الحساب</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>نص منسّق</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>جدول بيانات</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>صفقات خلال الفترة</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>لا توجد صفقات للتصدير</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>تم نسخ كشف الحساب إلى الحافظة</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>تم نسخ ملف CSV إلى الحافظة</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>عناوين السحب</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>إضافة عنوان</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>إرسال العنوان</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>الصق عنوان محفظتك</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>تسمية (اختيارية، مثل Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>سنرسل إليك رابط تأكيد عبر البريد الإلكتروني. انقر عليه خلال 24 ساعة، وبعدها سيراجع المسؤول العنوان.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>تحقق من بريدك الإلكتروني للعثور على رابط التأكيد</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>العنوان قصير جدًا</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>لا توجد عناوين بعد</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>أضف أول عنوان سحب لك. تستغرق الموافقة عادةً أقل من 24 ساعة.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>بانتظار التأكيد عبر البريد الإلكتروني</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>بانتظار موافقة الوسيط</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>بانتظار الإضافة إلى القائمة البيضاء</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>تمت الموافقة</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>مرفوض</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>منتهي الصلاحية</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>إعادة إرسال البريد</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>إزالة</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>هل تريد إزالة هذا العنوان؟</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>تمت إزالة العنوان</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>تم النسخ</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>تعذّر ضبط التنبيه. حاول مرة أخرى.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>الإطار الزمني</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>تعذّر فتح الرابط</translation>
    </message>
    <message>
        <source>update_available</source>
        <translation>يتوفر تحديث</translation>
    </message>
    <message>
        <source>update_required</source>
        <translation>التحديث مطلوب</translation>
    </message>
    <message>
        <source>update_body</source>
        <translation>يتوفر إصدار جديد من Brenvox. حدّث الآن للحصول على أحدث الميزات والإصلاحات.</translation>
    </message>
    <message>
        <source>update_now</source>
        <translation>حدّث الآن</translation>
    </message>
    <message>
        <source>update_later</source>
        <translation>لاحقًا</translation>
    </message>
</context>
</TS>
