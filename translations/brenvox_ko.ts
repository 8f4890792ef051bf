<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>마켓</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>차트</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>거래</translation>
    </message>
    <message>
        <source>history</source>
        <translation>내역</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>프로필</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>다시 오신 것을 환영합니다</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>로그인</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>회원가입</translation>
    </message>
    <message>
        <source>email</source>
        <translation>이메일</translation>
    </message>
    <message>
        <source>password</source>
        <translation>비밀번호</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>비밀번호를 잊으셨나요?</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>트레이딩 계좌에 로그인하세요</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>계정이 없으신가요? </translation>
    </message>
    <message>
        <source>account</source>
        <translation>계정</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>인증</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>지갑 및 자산</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>추천 프로그램</translation>
    </message>
    <message>
        <source>features</source>
        <translation>기능</translation>
    </message>
    <message>
        <source>support</source>
        <translation>고객 지원</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>고객센터</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>실시간 채팅</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>법률 문서</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>로그아웃</translation>
    </message>
    <message>
        <source>language</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>화면 스타일</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>알림</translation>
    </message>
    <message>
        <source>security</source>
        <translation>보안</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>비밀번호 변경</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>2단계 인증</translation>
    </message>
    <message>
        <source>about</source>
        <translation>앱 정보</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>매수</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>매도</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>보유 포지션</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>대기 주문</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>총자산</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>계좌</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>관심 종목</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>출시 예정</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>입금</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>출금</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>이체</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>계좌 선택</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>진행 중인 거래가 없습니다</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>계정 만들기</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>수많은 트레이더와 함께하세요</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>성</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>전화번호</translation>
    </message>
    <message>
        <source>country</source>
        <translation>국가</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>추천 코드 (선택)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>비밀번호 확인</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>다음에 동의합니다: </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>이용약관</translation>
    </message>
    <message>
        <source>and</source>
        <translation> 및 </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>개인정보 처리방침</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>이미 계정이 있으신가요? </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>비밀번호를 잊으셨나요?</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>이메일 주소를 입력하시면 6자리 인증 코드를 보내 드립니다.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>재설정 코드 보내기</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>이메일을 확인하세요</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>6자리 코드를 다음 주소로 보냈습니다: </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>코드 재전송</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>코드 확인</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>코드는 15분 후에 만료됩니다</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>새 비밀번호</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>계정에 사용할 안전한 비밀번호를 만드세요.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>비밀번호 재설정</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>6자 이상</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>비밀번호가 일치합니다</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>이메일 주소</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>거래 내역</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>요약</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>스왑</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>수수료</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>총 순자산</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>지갑 잔액</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>새 계좌 개설</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>잔고</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>순자산</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>입출금 내역</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>환경설정</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>종목</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>트레이딩 시그널</translation>
    </message>
    <message>
        <source>news</source>
        <translation>뉴스</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>경제 캘린더</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>가격 변동</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>거래</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>자금</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>활동</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>환경설정은 모든 기기에서 동기화됩니다</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>관심 종목에 대한 알림이 전송됩니다.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>관심 종목 관리</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>종목 추가...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>길게 눌러 순서 변경</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>아직 알림이 없습니다</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>모두 지우기</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>계좌 전환</translation>
    </message>
    <message>
        <source>forex</source>
        <translation>외환</translation>
    </message>
    <message>
        <source>crypto</source>
        <translation>암호화폐</translation>
    </message>
    <message>
        <source>indices</source>
        <translation>지수</translation>
    </message>
    <message>
        <source>commodities</source>
        <translation>원자재</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>인증 완료</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>검토 중</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>미인증</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>인증 단계</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>개인 정보</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>신원 인증</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>거주지 주소</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>완료</translation>
    </message>
    <message>
        <source>start</source>
        <translation>시작</translation>
    </message>
    <message>
        <source>status</source>
        <translation>상태</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>현재 비밀번호</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>새 비밀번호 확인</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>비밀번호 업데이트</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>계약 명세</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>스프레드 및 수수료</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>스왑 비율</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>증거금</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>다시 시도</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>내 추천 코드</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>신규 주문</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>적용</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>초기화</translation>
    </message>
    <message>
        <source>close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>보조지표</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>수량 (랏)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>진입 가격</translation>
    </message>
    <message>
        <source>stop_loss</source>
        <translation>손절가</translation>
    </message>
    <message>
        <source>take_profit</source>
        <translation>익절가</translation>
    </message>
    <message>
        <source>market_execution</source>
        <translation>시장가 체결</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>종목 검색</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>가격 알림</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>기본값으로 초기화</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>레벨 추가</translation>
    </message>
    <message>
        <source>add</source>
        <translation>추가</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>청산 수량</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>선택된 계좌가 없습니다</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>개요</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>등급</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>대회</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>총 캐시백</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>총 보너스</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>거래 랏 수</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>나의 혜택</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>캐시백</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>입금 보너스</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>스프레드 할인</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>스왑 할인</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>무료 출금</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>진행 중인 대회</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>진행 중인 대회가 없습니다</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>일 남음</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>명 참가</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>순위표 보기</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>대회 참가</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>아직 리워드 내역이 없습니다</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>거래하고 입금하여 리워드를 받으세요</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>랏당</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>크레딧</translation>
    </message>
    <message>
        <source>off</source>
        <translation>할인</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ 월</translation>
    </message>
    <message>
        <source>current</source>
        <translation>현재</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>최소 순자산</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>최고 등급 달성</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>대회에 참가했습니다!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>아직 참가자가 없습니다</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>포지션 청산</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>전체 청산</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>종목별</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>보너스</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>가용 증거금</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>증거금 비율</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>SL / TP 수정</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>주문 수정</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>주문하기</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>대기 주문이 없습니다</translation>
    </message>
    <message>
        <source>buy_limit</source>
        <translation>매수 지정가</translation>
    </message>
    <message>
        <source>sell_limit</source>
        <translation>매도 지정가</translation>
    </message>
    <message>
        <source>buy_stop</source>
        <translation>매수 스톱</translation>
    </message>
    <message>
        <source>sell_stop</source>
        <translation>매도 스톱</translation>
    </message>
    <message>
        <source>net</source>
        <translation>순손익</translation>
    </message>
    <message>
        <source>gross</source>
        <translation>총손익</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>티켓</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>진입 시간</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>거래 청산</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>이 포지션을 청산하시겠습니까?</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>이 주문을 취소하시겠습니까?</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← 밀어서 청산  •  밀어서 수정 →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>거래가 청산되었습니다</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>주문이 취소되었습니다</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>먼저 계좌를 선택하세요</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>모두 보상을 받아요</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>내 보상</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>친구 보상</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>친구가 첫 입금을 하면</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>친구 초대하고 보상 받기</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>코드가 복사되었습니다!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>링크가 복사되었습니다!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>링크 공유</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>나의 레벨</translation>
    </message>
    <message>
        <source>next</source>
        <translation>다음</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>명의 친구</translation>
    </message>
    <message>
        <source>target</source>
        <translation>명 목표</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>총 수익</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>활성 트레이더</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>이용 방법</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>친구가 거래</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>수익 받기</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>나만의 링크를 친구에게 보내세요</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>친구가 가입하고 거래를 시작합니다</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>즉시 커미션을 받으세요</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>거래명세서 내보내기</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>거래명세서</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>서식 있는 텍스트</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>스프레드시트</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>건 (기간 내 거래)</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>내보낼 거래가 없습니다</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>거래명세서가 클립보드에 복사되었습니다</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>CSV가 클립보드에 복사되었습니다</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>출금 주소</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>주소 추가</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>주소 등록</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>지갑 주소를 붙여넣으세요</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>라벨 (선택, 예: Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>확인 링크가 이메일로 전송됩니다. 24시간 이내에 링크를 클릭하면 관리자가 주소를 검토합니다.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>이메일에서 확인 링크를 확인하세요</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>주소가 너무 짧습니다</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>등록된 주소가 없습니다</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>첫 출금 주소를 추가하세요. 승인은 보통 24시간 이내에 완료됩니다.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>이메일 확인 대기 중</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>브로커 승인 대기 중</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>화이트리스트 등록 대기 중</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>승인됨</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>거절됨</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>만료됨</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>이메일 재전송</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>이 주소를 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>주소가 삭제되었습니다</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>복사됨</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>알림을 설정하지 못했습니다. 다시 시도하세요.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>타임프레임</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>링크를 열 수 없습니다</translation>
    </message>
</context>
</TS>
