<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>Рынки</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>График</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>Сделки</translation>
    </message>
    <message>
        <source>history</source>
        <translation>История</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>Профиль</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>С возвращением</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>Зарегистрироваться</translation>
    </message>
    <message>
        <source>email</source>
        <translation>Эл. почта</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>Забыли пароль?</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>Войдите в свой торговый счёт</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>Нет аккаунта? </translation>
    </message>
    <message>
        <source>account</source>
        <translation>АККАУНТ</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>Верификация</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>Кошелёк и активы</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>Реферальная программа</translation>
    </message>
    <message>
        <source>features</source>
        <translation>ВОЗМОЖНОСТИ</translation>
    </message>
    <message>
        <source>support</source>
        <translation>ПОДДЕРЖКА</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>Справочный центр</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>Онлайн-чат</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>Юридические документы</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>Оформление</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>Уведомления</translation>
    </message>
    <message>
        <source>security</source>
        <translation>Безопасность</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>Сменить пароль</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>Двухфакторная защита</translation>
    </message>
    <message>
        <source>about</source>
        <translation>О приложении</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>КУПИТЬ</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>ПРОДАТЬ</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>Открытые позиции</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>Отложенные ордера</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>Всего активов</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>Счета</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>Избранное</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>Скоро</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>Пополнить</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>Вывести</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>Перевести</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>Выберите счёт</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>Нет открытых сделок</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>Создать аккаунт</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>Присоединяйтесь к тысячам трейдеров</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>Номер телефона</translation>
    </message>
    <message>
        <source>country</source>
        <translation>Страна</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>Реферальный код (необязательно)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>Подтвердите пароль</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>Я принимаю </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>Условия использования</translation>
    </message>
    <message>
        <source>and</source>
        <translation> и </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>Политику конфиденциальности</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>Уже есть аккаунт? </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>Забыли пароль?</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>Введите адрес электронной почты, и мы отправим вам 6-значный код подтверждения.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>Отправить код</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>Проверьте почту</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>Мы отправили 6-значный код на </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>Отправить код повторно</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>Подтвердить код</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>Код действителен 15 минут</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>Новый пароль</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>Придумайте надёжный пароль для своего аккаунта.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>Сбросить пароль</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>Не менее 6 символов</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>Пароли совпадают</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>Адрес эл. почты</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>История сделок</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>Итоги</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>Своп</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>Комиссия</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>Общее эквити</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>Баланс кошелька</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>Открыть новый счёт</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>Баланс</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>Эквити</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>История операций</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>Инструменты</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>Торговые сигналы</translation>
    </message>
    <message>
        <source>news</source>
        <translation>Новости</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>Экономический календарь</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>Движения цены</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>Торговля</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>Финансы</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>Операции</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>Параметры синхронизируются между устройствами</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>Уведомления приходят по инструментам из Избранного.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>Управление избранным</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>Добавить символ...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>Удерживайте, чтобы изменить порядок</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>Уведомлений пока нет</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>Очистить всё</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>Сменить счёт</translation>
    </message>
    <message>
        <source>forex</source>
        <translation>Форекс</translation>
    </message>
    <message>
        <source>crypto</source>
        <translation>Криптовалюты</translation>
    </message>
    <message>
        <source>indices</source>
        <translation>Индексы</translation>
    </message>
    <message>
        <source>commodities</source>
        <translation>Сырьевые товары</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>Полностью верифицирован</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>На проверке</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>Не верифицирован</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>Этапы верификации</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>Личные данные</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>Подтверждение личности</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>Адрес проживания</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>Выполнено</translation>
    </message>
    <message>
        <source>start</source>
        <translation>Начать</translation>
    </message>
    <message>
        <source>status</source>
        <translation>Статус</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>Текущий пароль</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>Подтвердите новый пароль</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>Обновить пароль</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>Спецификации контрактов</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>Спред и комиссия</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>Ставки свопов</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>Маржа</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>Ваш реферальный код</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>Новый ордер</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Подтвердить</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>Индикаторы</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>Объём (лоты)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>Цена входа</translation>
    </message>
    <message>
        <source>stop_loss</source>
        <translation>Стоп-лосс</translation>
    </message>
    <message>
        <source>take_profit</source>
        <translation>Тейк-профит</translation>
    </message>
    <message>
        <source>market_execution</source>
        <translation>Исполнение по рынку</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>Поиск символа</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>Ценовой алерт</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>Сбросить настройки</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>Добавить уровень</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>Объём для закрытия</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>Счёт не выбран</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>Уровни</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>Конкурсы</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>Всего кэшбэка</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>Всего бонусов</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>Торговый объём (лоты)</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>ВАШИ ПРИВИЛЕГИИ</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>Кэшбэк</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>Бонус на депозит</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>Скидка на спред</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>Скидка на своп</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>Бесплатный вывод</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>АКТИВНЫЕ КОНКУРСЫ</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>Нет активных конкурсов</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>дн. осталось</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>Завершён</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>участников</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>Таблица лидеров</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>Участвовать</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>Истории вознаграждений пока нет</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>Торгуйте и пополняйте счёт, чтобы получать вознаграждения</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>за лот</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>кредитом</translation>
    </message>
    <message>
        <source>off</source>
        <translation>скидка</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ мес.</translation>
    </message>
    <message>
        <source>current</source>
        <translation>ТЕКУЩИЙ</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>Мин. эквити</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>ДОСТИГНУТ МАКСИМАЛЬНЫЙ УРОВЕНЬ</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>Вы участвуете в конкурсе!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>Участников пока нет</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>Закрыть позиции</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>Закрыть все</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>По символу</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>Бонус</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>Свободная маржа</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>Уровень маржи</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>ИЗМЕНИТЬ SL / TP</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>ИЗМЕНИТЬ ОРДЕР</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>РАЗМЕСТИТЬ ОРДЕР</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>Нет отложенных ордеров</translation>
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
        <translation>Нетто</translation>
    </message>
    <message>
        <source>gross</source>
        <translation>Брутто</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>Тикет</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>Открытие</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>Закрыть сделку</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>Закрыть эту позицию?</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>Отменить этот ордер?</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← смахните, чтобы закрыть  •  смахните, чтобы изменить →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>Сделка закрыта</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>Ордер отменён</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>Сначала выберите счёт</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>Бонус получают оба</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>Вы получаете</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>Друг получает</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>Когда ваш друг внесёт первый депозит</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>Приглашайте друзей и зарабатывайте</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>Код скопирован!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>Ссылка скопирована!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>Поделиться ссылкой</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>Ваш уровень</translation>
    </message>
    <message>
        <source>next</source>
        <translation>Следующий</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>друзей</translation>
    </message>
    <message>
        <source>target</source>
        <translation>цель</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>Всего заработано</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>Активные трейдеры</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>Как это работает</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>Друзья торгуют</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>Вы зарабатываете</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>Отправьте друзьям свою персональную ссылку</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>Они регистрируются и начинают торговать</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>Получайте комиссионные мгновенно</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>Экспорт выписки</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>Выписка</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>Форматированный текст</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>Таблица</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>сделок за период</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>Нет сделок для экспорта</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>Выписка скопирована в буфер обмена</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>CSV скопирован в буфер обмена</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>Адреса для вывода</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>Добавить адрес</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>Отправить адрес</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>Вставьте адрес кошелька</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>Метка (необязательно, например Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>Мы отправим вам ссылку для подтверждения по электронной почте. Перейдите по ней в течение 24 часов, после чего администратор проверит адрес.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>Ссылка для подтверждения отправлена вам на почту</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>Адрес слишком короткий</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>Адресов пока нет</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>Добавьте свой первый адрес для вывода. Одобрение обычно занимает менее 24 часов.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>Ожидает подтверждения по почте</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>Ожидает одобрения брокера</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>Ожидает добавления в белый список</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>Одобрен</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>Отклонён</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>Истёк</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>Отправить письмо повторно</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>Удалить этот адрес?</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>Адрес удалён</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>Скопировано</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>Не удалось установить алерт. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>Таймфрейм</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>Не удалось открыть ссылку</translation>
    </message>
</context>
</TS>
