<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>Markets</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>Trades</translation>
    </message>
    <message>
        <source>history</source>
        <translation>History</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>Welcome Back</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>Sign Up</translation>
    </message>
    <message>
        <source>email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>Forgot Password?</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>Sign in to your trading account</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>Don't have an account? </translation>
    </message>
    <message>
        <source>account</source>
        <translation>ACCOUNT</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>Verification</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>Wallet &amp; Assets</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>Referral Program</translation>
    </message>
    <message>
        <source>features</source>
        <translation>FEATURES</translation>
    </message>
    <message>
        <source>support</source>
        <translation>SUPPORT</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>Help Center</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>Live Chat</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>Legal Documents</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>security</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>Change Password</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>Two-Factor Auth</translation>
    </message>
    <message>
        <source>about</source>
        <translation>About</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>BUY</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>SELL</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>Open Positions</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>Pending Orders</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>Total Assets</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>Accounts</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>Coming Soon</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>Deposit</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>Withdraw</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>Transfer</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>Select Account</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>No open trades</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>Create Account</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>Join thousands of traders</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>First Name</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>Last Name</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>Phone Number</translation>
    </message>
    <message>
        <source>country</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>Referral Code (Optional)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>Confirm Password</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>I agree to the </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>Terms &amp; Conditions</translation>
    </message>
    <message>
        <source>and</source>
        <translation> and </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>Already have an account? </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>Forgot Password?</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>Enter your email address and we'll send you a 6-digit verification code.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>Send Reset Code</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>Check Your Email</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>We sent a 6-digit code to </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>Resend Code</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>Verify Code</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>Code expires in 15 minutes</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>New Password</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>Create a strong password for your account.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>Reset Password</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>At least 6 characters</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>Passwords match</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>Email Address</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>Trade History</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>Summary</translation>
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
        <translation>Total Equity</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>Wallet Balance</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>Create New Account</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>Equity</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>Transaction History</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>Instruments</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>Trading signals</translation>
    </message>
    <message>
        <source>news</source>
        <translation>News</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>Economic calendar</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>Price movements</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>Trading</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>Financial</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>Operations</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>Preferences sync across devices</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>Notifications are sent for Favorites instruments.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>Manage Favorites</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>Add symbol...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>Long press to reorder</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>No notifications yet</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>Switch Account</translation>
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
        <translation>Commodities</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>Fully Verified</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>Pending Review</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>Not Verified</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>Verification steps</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>Personal details</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>Identity verification</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>Residential address</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>Old Password</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>Confirm New Password</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>Update Password</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>Contract Specifications</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>Spread &amp; Commission</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>Swap Rates</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>Margin</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>Your Referral Code</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>New Order</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>Indicators</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>Volume (Lots)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>Entry Price</translation>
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
        <translation>Market Execution</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>Symbol search</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>Price Alert</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>Reset to defaults</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>Add Level</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>Volume to close</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>No Account Selected</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>Overview</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>Tiers</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>Contests</translation>
    </message>
    <message>
        <source>total_cashback</source>
        <translation>Total Cashback</translation>
    </message>
    <message>
        <source>total_bonus</source>
        <translation>Total Bonus</translation>
    </message>
    <message>
        <source>lots_traded</source>
        <translation>Lots Traded</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>YOUR PERKS</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>Cashback</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>Deposit Bonus</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>Spread Discount</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>Swap Discount</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>Free Withdrawals</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>ACTIVE CONTESTS</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>No active contests</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>days left</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>participants</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>View Leaderboard</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>Join Contest</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>No reward history yet</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>Trade and deposit to earn rewards</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>per lot</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>credit</translation>
    </message>
    <message>
        <source>off</source>
        <translation>off</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ month</translation>
    </message>
    <message>
        <source>current</source>
        <translation>CURRENT</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>Min Equity</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>MAX TIER ACHIEVED</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>Joined contest!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>No entries yet</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>Close Positions</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>Close All</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>By Symbol</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>Bonus</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>Free Margin</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>Margin Level</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>UPDATE SL / TP</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>UPDATE ORDER</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>PLACE ORDER</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>No pending orders</translation>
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
        <translation>Gross</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>Ticket</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>Close Trade</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>Close this position?</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>Cancel this order?</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← swipe to close  •  swipe to edit →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>Trade Closed</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>Order Cancelled</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>Select an account first</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>Both Get Rewarded</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>You get</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>Friend gets</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>When your friend makes their first deposit</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>Invite Friends &amp; Earn</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>Code Copied!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>Link Copied!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>Share Link</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>Your Level</translation>
    </message>
    <message>
        <source>next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>friends</translation>
    </message>
    <message>
        <source>target</source>
        <translation>target</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>Total Earned</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>Active Traders</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>How it works</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>Friends Trade</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>Earn Money</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>Send your unique link to friends</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>They register and start trading</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>Get commissions instantly</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>Export Statement</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>Statement</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>Formatted text</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>Spreadsheet</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>trades in period</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>No trades to export</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>Statement copied to clipboard</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>CSV copied to clipboard</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>Withdrawal Addresses</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>Add Address</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>Submit Address</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>Paste your wallet address</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>Label (optional, e.g. Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>A confirmation link will be emailed to you. Click it within 24 hours, then admin will review the address.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>Check your email for the confirmation link</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>Address is too short</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>No addresses yet</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>Add your first withdrawal address. Approval usually takes under 24 hours.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>Awaiting email confirmation</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>Awaiting broker approval</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>Awaiting whitelist upload</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>Approved</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>Rejected</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>Expired</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>Resend Email</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>Remove this address?</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>Address removed</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>Failed to set alert. Try again.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>Timeframe</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>Could not open link</translation>
    </message>
    <message>
        <source>update_available</source>
        <translation>Update Available</translation>
    </message>
    <message>
        <source>update_required</source>
        <translation>Update Required</translation>
    </message>
    <message>
        <source>update_body</source>
        <translation>A new version of Brenvox is available. Update now for the latest features and fixes.</translation>
    </message>
    <message>
        <source>update_now</source>
        <translation>Update Now</translation>
    </message>
    <message>
        <source>update_later</source>
        <translation>Later</translation>
    </message>
</context>
</TS>
