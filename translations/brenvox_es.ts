<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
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
        <translation>Operaciones</translation>
    </message>
    <message>
        <source>history</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>Bienvenido de nuevo</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>Registrarse</translation>
    </message>
    <message>
        <source>email</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>¿Olvidaste tu contraseña?</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>Inicia sesión en tu cuenta de trading</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>¿No tienes cuenta? </translation>
    </message>
    <message>
        <source>account</source>
        <translation>CUENTA</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>Verificación</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>Billetera y activos</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>Programa de referidos</translation>
    </message>
    <message>
        <source>features</source>
        <translation>FUNCIONES</translation>
    </message>
    <message>
        <source>support</source>
        <translation>SOPORTE</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>Centro de ayuda</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>Chat en vivo</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>Documentos legales</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>Apariencia</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>Notificaciones</translation>
    </message>
    <message>
        <source>security</source>
        <translation>Seguridad</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>Cambiar contraseña</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>Verificación en dos pasos</translation>
    </message>
    <message>
        <source>about</source>
        <translation>Acerca de</translation>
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
        <translation>Posiciones abiertas</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>Órdenes pendientes</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>Activos totales</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>Cuentas</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>Próximamente</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>Depositar</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>Retirar</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>Transferir</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>Seleccionar cuenta</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>No hay operaciones abiertas</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>Crear cuenta</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>Únete a miles de traders</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>Apellido</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>Número de teléfono</translation>
    </message>
    <message>
        <source>country</source>
        <translation>País</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>Código de referido (opcional)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>Confirmar contraseña</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>Acepto los </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>Términos y condiciones</translation>
    </message>
    <message>
        <source>and</source>
        <translation> y la </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>Política de privacidad</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>¿Ya tienes cuenta? </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>¿Olvidaste tu contraseña?</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>Introduce tu correo electrónico y te enviaremos un código de verificación de 6 dígitos.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>Enviar código</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>Revisa tu correo</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>Enviamos un código de 6 dígitos a </translation>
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
        <translation>El código caduca en 15 minutos</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>Nueva contraseña</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>Crea una contraseña segura para tu cuenta.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>Restablecer contraseña</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>Al menos 6 caracteres</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>Las contraseñas coinciden</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>Dirección de correo electrónico</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>Historial de operaciones</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>Comisión</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>Patrimonio total</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>Saldo de la billetera</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>Crear nueva cuenta</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>Saldo</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>Patrimonio</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>Historial de transacciones</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>Preferencias</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>Instrumentos</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>Señales de trading</translation>
    </message>
    <message>
        <source>news</source>
        <translation>Noticias</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>Calendario económico</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>Movimientos de precio</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>Trading</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>Finanzas</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>Actividad</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>Las preferencias se sincronizan entre dispositivos</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>Las notificaciones se envían para los instrumentos en Favoritos.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>Gestionar favoritos</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>Añadir símbolo...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>Mantén pulsado para reordenar</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>Aún no hay notificaciones</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>Borrar todo</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>Cambiar de cuenta</translation>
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
        <translation>Materias primas</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>Verificación completa</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>Pendiente de revisión</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>No verificado</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>Pasos de verificación</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>Datos personales</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>Verificación de identidad</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>Domicilio</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>Completado</translation>
    </message>
    <message>
        <source>start</source>
        <translation>Empezar</translation>
    </message>
    <message>
        <source>status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>Contraseña actual</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>Confirmar nueva contraseña</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>Actualizar contraseña</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>Especificaciones del contrato</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>Spread y comisión</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>Tasas de swap</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>Margen</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>Tu código de referido</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>Nueva orden</translation>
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
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Cerrar</translation>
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
        <translation>Volumen (lotes)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>Precio de entrada</translation>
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
        <translation>Ejecución de mercado</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>Buscar símbolo</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>Alerta de precio</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>Restablecer valores predeterminados</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>Añadir nivel</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>Volumen a cerrar</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>Ninguna cuenta seleccionada</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>Vista general</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>Niveles</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>Concursos</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>Cashback total</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>Bono total</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>Lotes operados</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>TUS VENTAJAS</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>Cashback</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>Bono de depósito</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>Descuento en spread</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>Descuento en swap</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>Retiros gratuitos</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>CONCURSOS ACTIVOS</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>No hay concursos activos</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>días restantes</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>Finalizado</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>participantes</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>Ver clasificación</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>Participar</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>Aún no hay historial de recompensas</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>Opera y deposita para ganar recompensas</translation>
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
        <translation>de descuento</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ mes</translation>
    </message>
    <message>
        <source>current</source>
        <translation>ACTUAL</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>Patrimonio mínimo</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>NIVEL MÁXIMO ALCANZADO</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>¡Te has unido al concurso!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>Aún no hay participantes</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>Cerrar posiciones</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>Cerrar todo</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>Por símbolo</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>Bono</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>Margen libre</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>Nivel de margen</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>ACTUALIZAR SL / TP</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>ACTUALIZAR ORDEN</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>COLOCAR ORDEN</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>No hay órdenes pendientes</translation>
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
        <translation>Neto</translation>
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
        <translation>Apertura</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>Cerrar operación</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>¿Cerrar esta posición?</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>¿Cancelar esta orden?</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← desliza para cerrar  •  desliza para editar →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>Operación cerrada</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>Orden cancelada</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>Primero selecciona una cuenta</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>Ambos ganan</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>Tú recibes</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>Tu amigo recibe</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>Cuando tu amigo haga su primer depósito</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>Invita amigos y gana</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>¡Código copiado!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>¡Enlace copiado!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>Compartir enlace</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>Tu nivel</translation>
    </message>
    <message>
        <source>next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>amigos</translation>
    </message>
    <message>
        <source>target</source>
        <translation>objetivo</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>Total ganado</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>Traders activos</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>Cómo funciona</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>Tus amigos operan</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>Gana dinero</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>Envía tu enlace único a tus amigos</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>Se registran y empiezan a operar</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>Recibe comisiones al instante</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>Exportar extracto</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>Extracto</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>Texto con formato</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>Hoja de cálculo</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>operaciones en el período</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>No hay operaciones para exportar</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>Extracto copiado al portapapeles</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>CSV copiado al portapapeles</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>Direcciones de retiro</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>Añadir dirección</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>Enviar dirección</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>Pega la dirección de tu billetera</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>Etiqueta (opcional, p. ej. Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>Te enviaremos un enlace de confirmación por correo. Haz clic en él en un plazo de 24 horas y después el administrador revisará la dirección.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>Revisa tu correo para encontrar el enlace de confirmación</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>La dirección es demasiado corta</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>Aún no hay direcciones</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>Añade tu primera dirección de retiro. La aprobación suele tardar menos de 24 horas.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>Pendiente de confirmación por correo</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>Pendiente de aprobación del bróker</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>Pendiente de alta en la lista blanca</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>Aprobada</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>Rechazada</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>Caducada</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>Reenviar correo</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>¿Eliminar esta dirección?</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>Dirección eliminada</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>Copiado</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>No se pudo crear la alerta. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>Temporalidad</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>No se pudo abrir el enlace</translation>
    </message>
    <message>
        <source>update_available</source>
        <translation>Actualización disponible</translation>
    </message>
    <message>
        <source>update_required</source>
        <translation>Actualización obligatoria</translation>
    </message>
    <message>
        <source>update_body</source>
        <translation>Hay una nueva versión de Brenvox disponible. Actualiza ahora para obtener las últimas funciones y correcciones.</translation>
    </message>
    <message>
        <source>update_now</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>update_later</source>
        <translation>Más tarde</translation>
    </message>
</context>
</TS>
