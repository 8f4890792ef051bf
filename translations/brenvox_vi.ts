<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>Thị trường</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>Biểu đồ</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>Giao dịch</translation>
    </message>
    <message>
        <source>history</source>
        <translation>Lịch sử</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>Hồ sơ</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>Chào mừng trở lại</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>Đăng nhập</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>Đăng ký</translation>
    </message>
    <message>
        <source>email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Mật khẩu</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>Quên mật khẩu?</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>Đăng nhập vào tài khoản giao dịch của bạn</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>Chưa có tài khoản? </translation>
    </message>
    <message>
        <source>account</source>
        <translation>TÀI KHOẢN</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>Xác minh</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>Ví &amp; Tài sản</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>Chương trình giới thiệu</translation>
    </message>
    <message>
        <source>features</source>
        <translation>TÍNH NĂNG</translation>
    </message>
    <message>
        <source>support</source>
        <translation>HỖ TRỢ</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>Trung tâm trợ giúp</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>Trò chuyện trực tuyến</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>Tài liệu pháp lý</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Cài đặt</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>Đăng xuất</translation>
    </message>
    <message>
        <source>language</source>
        <translation>Ngôn ngữ</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>Giao diện</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>Thông báo</translation>
    </message>
    <message>
        <source>security</source>
        <translation>Bảo mật</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>Đổi mật khẩu</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>Xác thực hai yếu tố</translation>
    </message>
    <message>
        <source>about</source>
        <translation>Giới thiệu</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>MUA</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>BÁN</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>Lệnh đang mở</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>Lệnh chờ</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>Tổng tài sản</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>Tài khoản</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>Yêu thích</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>Sắp ra mắt</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>Nạp tiền</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>Rút tiền</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>Chuyển tiền</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>Chọn tài khoản</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>Không có lệnh nào đang mở</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>Tạo tài khoản</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>Tham gia cùng hàng nghìn nhà giao dịch</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>Tên</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>Họ</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>Số điện thoại</translation>
    </message>
    <message>
        <source>country</source>
        <translation>Quốc gia</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>Mã giới thiệu (Không bắt buộc)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>Xác nhận mật khẩu</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>Tôi đồng ý với </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>Điều khoản &amp; Điều kiện</translation>
    </message>
    <message>
        <source>and</source>
        <translation> và </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>Chính sách quyền riêng tư</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>Đã có tài khoản? </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>Quên mật khẩu?</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>Nhập địa chỉ email của bạn, chúng tôi sẽ gửi cho bạn mã xác minh gồm 6 chữ số.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>Gửi mã đặt lại</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>Kiểm tra email của bạn</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>Chúng tôi đã gửi mã 6 chữ số đến </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>Gửi lại mã</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>Xác minh mã</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>Mã sẽ hết hạn sau 15 phút</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>Mật khẩu mới</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>Tạo mật khẩu mạnh cho tài khoản của bạn.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>Đặt lại mật khẩu</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>Tối thiểu 6 ký tự</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>Mật khẩu khớp</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>Địa chỉ email</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>Lịch sử giao dịch</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>Tóm tắt</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>Phí qua đêm</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>Hoa hồng</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>Tổng vốn chủ sở hữu</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>Số dư ví</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>Tạo tài khoản mới</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>Số dư</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>Vốn chủ sở hữu</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>Lịch sử nạp rút</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>Tùy chọn</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>Sản phẩm giao dịch</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>Tín hiệu giao dịch</translation>
    </message>
    <message>
        <source>news</source>
        <translation>Tin tức</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>Lịch kinh tế</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>Biến động giá</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>Giao dịch</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>Tài chính</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>Hoạt động</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>Tùy chọn được đồng bộ trên mọi thiết bị</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>Thông báo được gửi cho các sản phẩm trong mục Yêu thích.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>Quản lý Yêu thích</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>Thêm mã...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>Nhấn giữ để sắp xếp lại</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>Chưa có thông báo nào</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>Xóa tất cả</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>Chuyển tài khoản</translation>
    </message>
    <message>
        <source>forex</source>
        <translation>Forex</translation>
    </message>
    <message>
        <source>crypto</source>
        <translation>Tiền mã hóa</translation>
    </message>
    <message>
        <source>indices</source>
        <translation>Chỉ số</translation>
    </message>
    <message>
        <source>commodities</source>
        <translation>Hàng hóa</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>Đã xác minh đầy đủ</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>Đang chờ duyệt</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>Chưa xác minh</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>Các bước xác minh</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>Thông tin cá nhân</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>Xác minh danh tính</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>Địa chỉ cư trú</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>Đã hoàn thành</translation>
    </message>
    <message>
        <source>start</source>
        <translation>Bắt đầu</translation>
    </message>
    <message>
        <source>status</source>
        <translation>Trạng thái</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>Mật khẩu cũ</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>Xác nhận mật khẩu mới</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>Cập nhật mật khẩu</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>Thông số hợp đồng</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>Spread &amp; Hoa hồng</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>Phí qua đêm (Swap)</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>Ký quỹ</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Thử lại</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>Mã giới thiệu của bạn</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>Lệnh mới</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>Áp dụng</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>Đặt lại</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Đóng</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Xác nhận</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>Chỉ báo</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>Khối lượng (Lot)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>Giá vào lệnh</translation>
    </message>
    <message>
        <source>stop_loss</source>
        <translation>Cắt lỗ</translation>
    </message>
    <message>
        <source>take_profit</source>
        <translation>Chốt lời</translation>
    </message>
    <message>
        <source>market_execution</source>
        <translation>Khớp lệnh thị trường</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>Tìm mã</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>Cảnh báo giá</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>Khôi phục mặc định</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>Thêm mức</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Thêm</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>Khối lượng cần đóng</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>Chưa chọn tài khoản</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>Tổng quan</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>Hạng</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>Cuộc thi</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>Tổng hoàn tiền</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>Tổng tiền thưởng</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>Số lot đã giao dịch</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>ƯU ĐÃI CỦA BẠN</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>Hoàn tiền</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>Thưởng nạp tiền</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>Giảm spread</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>Giảm phí qua đêm</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>Rút tiền miễn phí</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>CUỘC THI ĐANG DIỄN RA</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>Không có cuộc thi nào đang diễn ra</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>ngày còn lại</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>Đã kết thúc</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>người tham gia</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>Xem bảng xếp hạng</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>Tham gia cuộc thi</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>Chưa có lịch sử phần thưởng</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>Giao dịch và nạp tiền để nhận phần thưởng</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>mỗi lot</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>tín dụng</translation>
    </message>
    <message>
        <source>off</source>
        <translation>giảm giá</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ tháng</translation>
    </message>
    <message>
        <source>current</source>
        <translation>HIỆN TẠI</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>Vốn tối thiểu</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>ĐÃ ĐẠT HẠNG CAO NHẤT</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>Đã tham gia cuộc thi!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>Chưa có người tham gia</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>Đóng các lệnh</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>Đóng tất cả</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>Theo mã</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>Tiền thưởng</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>Ký quỹ khả dụng</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>Mức ký quỹ</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>CẬP NHẬT SL / TP</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>CẬP NHẬT LỆNH</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>ĐẶT LỆNH</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>Không có lệnh chờ</translation>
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
        <translation>Ròng</translation>
    </message>
    <message>
        <source>gross</source>
        <translation>Gộp</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>Mã lệnh</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>Mở</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>Đóng lệnh</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>Đóng lệnh này?</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>Hủy lệnh chờ này?</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← vuốt để đóng  •  vuốt để sửa →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>Đã đóng lệnh</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>Đã hủy lệnh</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>Vui lòng chọn tài khoản trước</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>Cả hai đều được thưởng</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>Bạn nhận</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>Bạn bè nhận</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>Khi bạn bè của bạn nạp tiền lần đầu</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>Mời bạn bè &amp; Kiếm tiền</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>Đã sao chép mã!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>Đã sao chép liên kết!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>Chia sẻ liên kết</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>Cấp độ của bạn</translation>
    </message>
    <message>
        <source>next</source>
        <translation>Tiếp theo</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>bạn bè</translation>
    </message>
    <message>
        <source>target</source>
        <translation>mục tiêu</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>Tổng thu nhập</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>Nhà giao dịch tích cực</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>Cách thức hoạt động</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>Bạn bè giao dịch</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>Kiếm tiền</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>Gửi liên kết riêng của bạn cho bạn bè</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>Họ đăng ký và bắt đầu giao dịch</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>Nhận hoa hồng ngay lập tức</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>Xuất sao kê</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>Sao kê</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>Văn bản định dạng</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>Bảng tính</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>giao dịch trong kỳ</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>Không có giao dịch để xuất</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>Đã sao chép sao kê vào bộ nhớ tạm</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>Đã sao chép CSV vào bộ nhớ tạm</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>Địa chỉ rút tiền</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>Thêm địa chỉ</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>Gửi địa chỉ</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>Dán địa chỉ ví của bạn</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>Nhãn (không bắt buộc, ví dụ Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>Một liên kết xác nhận sẽ được gửi đến email của bạn. Hãy nhấp vào liên kết trong vòng 24 giờ, sau đó quản trị viên sẽ xem xét địa chỉ.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>Kiểm tra email để lấy liên kết xác nhận</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>Địa chỉ quá ngắn</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>Chưa có địa chỉ nào</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>Thêm địa chỉ rút tiền đầu tiên của bạn. Việc phê duyệt thường mất chưa đến 24 giờ.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>Đang chờ xác nhận email</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>Đang chờ nhà môi giới phê duyệt</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>Đang chờ thêm vào danh sách trắng</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>Đã phê duyệt</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>Bị từ chối</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>Đã hết hạn</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>Gửi lại email</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>Xóa</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>Xóa địa chỉ này?</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>Đã xóa địa chỉ</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>Đã sao chép</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>Không thể đặt cảnh báo. Vui lòng thử lại.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>Khung thời gian</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>Không thể mở liên kết</translation>
    </message>
</context>
</TS>
