<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id" sourcelanguage="en">
<context>
    <name>brenvox</name>
    <message>
        <source>markets</source>
        <translation>Pasar</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>Grafik</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>Transaksi</translation>
    </message>
    <message>
        <source>history</source>
        <translation>Riwayat</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>welcome_back</source>
        <translation>Selamat Datang Kembali</translation>
    </message>
    <message>
        <source>sign_in</source>
        <translation>Masuk</translation>
    </message>
    <message>
        <source>sign_up</source>
        <translation>Daftar</translation>
    </message>
    <message>
        <source>email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Kata Sandi</translation>
    </message>
    <message>
        <source>forgot_password</source>
        <translation>Lupa Kata Sandi?</translation>
    </message>
    <message>
        <source>sign_in_subtitle</source>
        <translation>Masuk ke akun trading Anda</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>Belum punya akun? </translation>
    </message>
    <message>
        <source>account</source>
        <translation>AKUN</translation>
    </message>
    <message>
        <source>verification</source>
        <translation>Verifikasi</translation>
    </message>
    <message>
        <source>wallet_assets</source>
        <translation>Dompet &amp; Aset</translation>
    </message>
    <message>
        <source>referral_program</source>
        <translation>Program Referral</translation>
    </message>
    <message>
        <source>features</source>
        <translation>FITUR</translation>
    </message>
    <message>
        <source>support</source>
        <translation>DUKUNGAN</translation>
    </message>
    <message>
        <source>help_center</source>
        <translation>Pusat Bantuan</translation>
    </message>
    <message>
        <source>live_chat</source>
        <translation>Live Chat</translation>
    </message>
    <message>
        <source>legal_documents</source>
        <translation>Dokumen Legal</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Pengaturan</translation>
    </message>
    <message>
        <source>log_out</source>
        <translation>Keluar</translation>
    </message>
    <message>
        <source>language</source>
        <translation>Bahasa</translation>
    </message>
    <message>
        <source>appearance</source>
        <translation>Tampilan</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>Notifikasi</translation>
    </message>
    <message>
        <source>security</source>
        <translation>Keamanan</translation>
    </message>
    <message>
        <source>change_password</source>
        <translation>Ubah Kata Sandi</translation>
    </message>
    <message>
        <source>two_factor_auth</source>
        <translation>Autentikasi Dua Faktor</translation>
    </message>
    <message>
        <source>about</source>
        <translation>Tentang</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>BELI</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>JUAL</translation>
    </message>
    <message>
        <source>open_positions</source>
        <translation>Posisi Terbuka</translation>
    </message>
    <message>
        <source>pending_orders</source>
        <translation>Order Tertunda</translation>
    </message>
    <message>
        <source>total_assets</source>
        <translation>Total Aset</translation>
    </message>
    <message>
        <source>accounts</source>
        <translation>Akun</translation>
    </message>
    <message>
        <source>favorites</source>
        <translation>Favorit</translation>
    </message>
    <message>
        <source>coming_soon</source>
        <translation>Segera Hadir</translation>
    </message>
    <message>
        <source>deposit</source>
        <translation>Deposit</translation>
    </message>
    <message>
        <source>withdraw</source>
        <translation>Tarik Dana</translation>
    </message>
    <message>
        <source>transfer</source>
        <translation>Transfer</translation>
    </message>
    <message>
        <source>select_account</source>
        <translation>Pilih Akun</translation>
    </message>
    <message>
        <source>no_trades</source>
        <translation>Tidak ada transaksi terbuka</translation>
    </message>
    <message>
        <source>create_account</source>
        <translation>Buat Akun</translation>
    </message>
    <message>
        <source>join_traders</source>
        <translation>Bergabunglah dengan ribuan trader</translation>
    </message>
    <message>
        <source>first_name</source>
        <translation>Nama Depan</translation>
    </message>
    <message>
        <source>last_name</source>
        <translation>Nama Belakang</translation>
    </message>
    <message>
        <source>phone_number</source>
        <translation>Nomor Telepon</translation>
    </message>
    <message>
        <source>country</source>
        <translation>Negara</translation>
    </message>
    <message>
        <source>referral_code</source>
        <translation>Kode Referral (Opsional)</translation>
    </message>
    <message>
        <source>confirm_password</source>
        <translation>Konfirmasi Kata Sandi</translation>
    </message>
    <message>
        <source>agree_terms</source>
        <translation>Saya menyetujui </translation>
    </message>
    <message>
        <source>terms_conditions</source>
        <translation>Syarat &amp; Ketentuan</translation>
    </message>
    <message>
        <source>and</source>
        <translation> dan </translation>
    </message>
    <message>
        <source>privacy_policy</source>
        <translation>Kebijakan Privasi</translation>
    </message>
    <message>
        <source>already_account</source>
        <translation>Sudah punya akun? </translation>
    </message>
    <message>
        <source>forgot_password_title</source>
        <translation>Lupa Kata Sandi?</translation>
    </message>
    <message>
        <source>forgot_password_desc</source>
        <translation>Masukkan alamat email Anda dan kami akan mengirimkan kode verifikasi 6 digit.</translation>
    </message>
    <message>
        <source>send_reset_code</source>
        <translation>Kirim Kode Reset</translation>
    </message>
    <message>
        <source>check_email</source>
        <translation>Periksa Email Anda</translation>
    </message>
    <message>
        <source>sent_code_to</source>
        <translation>Kami telah mengirimkan kode 6 digit ke </translation>
    </message>
    <message>
        <source>resend_code</source>
        <translation>Kirim Ulang Kode</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>Verifikasi Kode</translation>
    </message>
    <message>
        <source>code_expires</source>
        <translation>Kode berlaku selama 15 menit</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>Kata Sandi Baru</translation>
    </message>
    <message>
        <source>new_password_desc</source>
        <translation>Buat kata sandi yang kuat untuk akun Anda.</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>Reset Kata Sandi</translation>
    </message>
    <message>
        <source>at_least_6_chars</source>
        <translation>Minimal 6 karakter</translation>
    </message>
    <message>
        <source>passwords_match</source>
        <translation>Kata sandi cocok</translation>
    </message>
    <message>
        <source>email_address</source>
        <translation>Alamat Email</translation>
    </message>
    <message>
        <source>trade_history</source>
        <translation>Riwayat Transaksi</translation>
    </message>
    <message>
        <source>summary</source>
        <translation>Ringkasan</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>Komisi</translation>
    </message>
    <message>
        <source>total_equity</source>
        <translation>Total Ekuitas</translation>
    </message>
    <message>
        <source>wallet_balance</source>
        <translation>Saldo Dompet</translation>
    </message>
    <message>
        <source>create_new_account</source>
        <translation>Buat Akun Baru</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>Saldo</translation>
    </message>
    <message>
        <source>equity</source>
        <translation>Ekuitas</translation>
    </message>
    <message>
        <source>transaction_history</source>
        <translation>Riwayat Mutasi</translation>
    </message>
    <message>
        <source>preferences</source>
        <translation>Preferensi</translation>
    </message>
    <message>
        <source>instruments</source>
        <translation>Instrumen</translation>
    </message>
    <message>
        <source>trading_signals</source>
        <translation>Sinyal trading</translation>
    </message>
    <message>
        <source>news</source>
        <translation>Berita</translation>
    </message>
    <message>
        <source>economic_calendar</source>
        <translation>Kalender ekonomi</translation>
    </message>
    <message>
        <source>price_movements</source>
        <translation>Pergerakan harga</translation>
    </message>
    <message>
        <source>trading_ops</source>
        <translation>Trading</translation>
    </message>
    <message>
        <source>financial_ops</source>
        <translation>Keuangan</translation>
    </message>
    <message>
        <source>operations</source>
        <translation>Aktivitas</translation>
    </message>
    <message>
        <source>sync_across</source>
        <translation>Preferensi disinkronkan di semua perangkat</translation>
    </message>
    <message>
        <source>notif_favorites</source>
        <translation>Notifikasi dikirim untuk instrumen di Favorit.</translation>
    </message>
    <message>
        <source>manage_favorites</source>
        <translation>Kelola Favorit</translation>
    </message>
    <message>
        <source>add_symbol</source>
        <translation>Tambah simbol...</translation>
    </message>
    <message>
        <source>long_press_reorder</source>
        <translation>Tekan lama untuk mengubah urutan</translation>
    </message>
    <message>
        <source>no_notifications</source>
        <translation>Belum ada notifikasi</translation>
    </message>
    <message>
        <source>clear_all</source>
        <translation>Hapus semua</translation>
    </message>
    <message>
        <source>switch_account</source>
        <translation>Ganti Akun</translation>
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
        <translation>Indeks</translation>
    </message>
    <message>
        <source>commodities</source>
        <translation>Komoditas</translation>
    </message>
    <message>
        <source>fully_verified</source>
        <translation>Terverifikasi Penuh</translation>
    </message>
    <message>
        <source>pending_review</source>
        <translation>Menunggu Peninjauan</translation>
    </message>
    <message>
        <source>not_verified</source>
        <translation>Belum Terverifikasi</translation>
    </message>
    <message>
        <source>verification_steps</source>
        <translation>Langkah verifikasi</translation>
    </message>
    <message>
        <source>personal_details</source>
        <translation>Data pribadi</translation>
    </message>
    <message>
        <source>identity_verification</source>
        <translation>Verifikasi identitas</translation>
    </message>
    <message>
        <source>residential_address</source>
        <translation>Alamat tempat tinggal</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>Selesai</translation>
    </message>
    <message>
        <source>start</source>
        <translation>Mulai</translation>
    </message>
    <message>
        <source>status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>old_password</source>
        <translation>Kata Sandi Lama</translation>
    </message>
    <message>
        <source>confirm_new_password</source>
        <translation>Konfirmasi Kata Sandi Baru</translation>
    </message>
    <message>
        <source>update_password</source>
        <translation>Perbarui Kata Sandi</translation>
    </message>
    <message>
        <source>contract_specs</source>
        <translation>Spesifikasi Kontrak</translation>
    </message>
    <message>
        <source>spread_commission</source>
        <translation>Spread &amp; Komisi</translation>
    </message>
    <message>
        <source>swap_rates</source>
        <translation>Tarif Swap</translation>
    </message>
    <message>
        <source>margin</source>
        <translation>Margin</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Coba Lagi</translation>
    </message>
    <message>
        <source>your_referral_code</source>
        <translation>Kode Referral Anda</translation>
    </message>
    <message>
        <source>new_order</source>
        <translation>Order Baru</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>Terapkan</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Konfirmasi</translation>
    </message>
    <message>
        <source>indicators</source>
        <translation>Indikator</translation>
    </message>
    <message>
        <source>volume_lots</source>
        <translation>Volume (Lot)</translation>
    </message>
    <message>
        <source>entry_price</source>
        <translation>Harga Masuk</translation>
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
        <translation>Eksekusi Pasar</translation>
    </message>
    <message>
        <source>symbol_search</source>
        <translation>Cari simbol</translation>
    </message>
    <message>
        <source>price_alert</source>
        <translation>Peringatan Harga</translation>
    </message>
    <message>
        <source>reset_defaults</source>
        <translation>Kembalikan ke default</translation>
    </message>
    <message>
        <source>add_level</source>
        <translation>Tambah Level</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Tambah</translation>
    </message>
    <message>
        <source>volume_to_close</source>
        <translation>Volume yang ditutup</translation>
    </message>
    <message>
        <source>no_account_selected</source>
        <translation>Belum Ada Akun Dipilih</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>Ikhtisar</translation>
    </message>
    <message>
        <source>tiers</source>
        <translation>Tingkatan</translation>
    </message>
    <message>
        <source>contests</source>
        <translation>Kontes</translation>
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
        <translation>Lot Ditransaksikan</translation>
    </message>
    <message>
        <source>your_perks</source>
        <translation>KEUNTUNGAN ANDA</translation>
    </message>
    <message>
        <source>cashback</source>
        <translation>Cashback</translation>
    </message>
    <message>
        <source>deposit_bonus</source>
        <translation>Bonus Deposit</translation>
    </message>
    <message>
        <source>spread_discount</source>
        <translation>Diskon Spread</translation>
    </message>
    <message>
        <source>swap_discount</source>
        <translation>Diskon Swap</translation>
    </message>
    <message>
        <source>free_withdrawals</source>
        <translation>Penarikan Gratis</translation>
    </message>
    <message>
        <source>active_contests</source>
        <translation>KONTES AKTIF</translation>
    </message>
    <message>
        <source>no_active_contests</source>
        <translation>Tidak ada kontes aktif</translation>
    </message>
    <message>
        <source>days_left</source>
        <translation>hari lagi</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>Berakhir</translation>
    </message>
    <message>
        <source>participants</source>
        <translation>peserta</translation>
    </message>
    <message>
        <source>view_leaderboard</source>
        <translation>Lihat Papan Peringkat</translation>
    </message>
    <message>
        <source>join_contest</source>
        <translation>Ikuti Kontes</translation>
    </message>
    <message>
        <source>no_reward_history</source>
        <translation>Belum ada riwayat hadiah</translation>
    </message>
    <message>
        <source>trade_deposit_earn</source>
        <translation>Trading dan deposit untuk mendapatkan hadiah</translation>
    </message>
    <message>
        <source>per_lot</source>
        <translation>per lot</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>kredit</translation>
    </message>
    <message>
        <source>off</source>
        <translation>diskon</translation>
    </message>
    <message>
        <source>per_month</source>
        <translation>/ bulan</translation>
    </message>
    <message>
        <source>current</source>
        <translation>SAAT INI</translation>
    </message>
    <message>
        <source>min_equity</source>
        <translation>Ekuitas Min.</translation>
    </message>
    <message>
        <source>max_tier</source>
        <translation>TINGKAT TERTINGGI TERCAPAI</translation>
    </message>
    <message>
        <source>joined_contest</source>
        <translation>Berhasil ikut kontes!</translation>
    </message>
    <message>
        <source>no_entries</source>
        <translation>Belum ada peserta</translation>
    </message>
    <message>
        <source>close_positions</source>
        <translation>Tutup Posisi</translation>
    </message>
    <message>
        <source>close_all</source>
        <translation>Tutup Semua</translation>
    </message>
    <message>
        <source>by_symbol</source>
        <translation>Per Simbol</translation>
    </message>
    <message>
        <source>bonus</source>
        <translation>Bonus</translation>
    </message>
    <message>
        <source>free_margin</source>
        <translation>Margin Bebas</translation>
    </message>
    <message>
        <source>margin_level</source>
        <translation>Level Margin</translation>
    </message>
    <message>
        <source>update_sl_tp</source>
        <translation>PERBARUI SL / TP</translation>
    </message>
    <message>
        <source>update_order</source>
        <translation>PERBARUI ORDER</translation>
    </message>
    <message>
        <source>place_order</source>
        <translation>PASANG ORDER</translation>
    </message>
    <message>
        <source>no_pending_orders</source>
        <translation>Tidak ada order tertunda</translation>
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
        <translation>Bersih</translation>
    </message>
    <message>
        <source>gross</source>
        <translation>Kotor</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>Tiket</translation>
    </message>
    <message>
        <source>open_time</source>
        <translation>Buka</translation>
    </message>
    <message>
        <source>close_trade</source>
        <translation>Tutup Transaksi</translation>
    </message>
    <message>
        <source>close_confirm_msg</source>
        <translation>Tutup posisi ini?</translation>
    </message>
    <message>
        <source>cancel_order_confirm</source>
        <translation>Batalkan order ini?</translation>
    </message>
    <message>
        <source>swipe_close_edit</source>
        <translation>← geser untuk menutup  •  geser untuk mengedit →</translation>
    </message>
    <message>
        <source>trade_closed</source>
        <translation>Transaksi Ditutup</translation>
    </message>
    <message>
        <source>order_cancelled</source>
        <translation>Order Dibatalkan</translation>
    </message>
    <message>
        <source>select_account_first</source>
        <translation>Pilih akun terlebih dahulu</translation>
    </message>
    <message>
        <source>referral_bonus_title</source>
        <translation>Sama-Sama Dapat Hadiah</translation>
    </message>
    <message>
        <source>you_get</source>
        <translation>Anda dapat</translation>
    </message>
    <message>
        <source>friend_gets</source>
        <translation>Teman dapat</translation>
    </message>
    <message>
        <source>referral_bonus_desc</source>
        <translation>Saat teman Anda melakukan deposit pertama</translation>
    </message>
    <message>
        <source>invite_friends_earn</source>
        <translation>Ajak Teman &amp; Dapatkan Hadiah</translation>
    </message>
    <message>
        <source>code_copied</source>
        <translation>Kode Disalin!</translation>
    </message>
    <message>
        <source>link_copied</source>
        <translation>Tautan Disalin!</translation>
    </message>
    <message>
        <source>share_link</source>
        <translation>Bagikan Tautan</translation>
    </message>
    <message>
        <source>your_level</source>
        <translation>Level Anda</translation>
    </message>
    <message>
        <source>next</source>
        <translation>Berikutnya</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>teman</translation>
    </message>
    <message>
        <source>target</source>
        <translation>target</translation>
    </message>
    <message>
        <source>total_earned</source>
        <translation>Total Pendapatan</translation>
    </message>
    <message>
        <source>active_traders</source>
        <translation>Trader Aktif</translation>
    </message>
    <message>
        <source>how_it_works</source>
        <translation>Cara kerjanya</translation>
    </message>
    <message>
        <source>friends_trade</source>
        <translation>Teman Bertransaksi</translation>
    </message>
    <message>
        <source>earn_money</source>
        <translation>Dapatkan Uang</translation>
    </message>
    <message>
        <source>referral_step_1</source>
        <translation>Kirim tautan unik Anda ke teman</translation>
    </message>
    <message>
        <source>referral_step_2</source>
        <translation>Mereka mendaftar dan mulai trading</translation>
    </message>
    <message>
        <source>referral_step_3</source>
        <translation>Dapatkan komisi secara instan</translation>
    </message>
    <message>
        <source>export_statement</source>
        <translation>Ekspor Laporan</translation>
    </message>
    <message>
        <source>statement</source>
        <translation>Laporan</translation>
    </message>
    <message>
        <source>formatted_text</source>
        <translation>Teks berformat</translation>
    </message>
    <message>
        <source>spreadsheet</source>
        <translation>Spreadsheet</translation>
    </message>
    <message>
        <source>trades_in_period</source>
        <translation>transaksi dalam periode ini</translation>
    </message>
    <message>
        <source>no_trades_export</source>
        <translation>Tidak ada transaksi untuk diekspor</translation>
    </message>
    <message>
        <source>statement_copied</source>
        <translation>Laporan disalin ke papan klip</translation>
    </message>
    <message>
        <source>csv_copied</source>
        <translation>CSV disalin ke papan klip</translation>
    </message>
    <message>
        <source>withdrawal_addresses</source>
        <translation>Alamat Penarikan</translation>
    </message>
    <message>
        <source>add_address</source>
        <translation>Tambah Alamat</translation>
    </message>
    <message>
        <source>submit_address</source>
        <translation>Kirim Alamat</translation>
    </message>
    <message>
        <source>wallet_address_hint</source>
        <translation>Tempel alamat dompet Anda</translation>
    </message>
    <message>
        <source>address_label</source>
        <translation>Label (opsional, mis. Binance)</translation>
    </message>
    <message>
        <source>address_email_notice</source>
        <translation>Tautan konfirmasi akan dikirim ke email Anda. Klik tautan tersebut dalam 24 jam, lalu admin akan meninjau alamat Anda.</translation>
    </message>
    <message>
        <source>email_sent_check_inbox</source>
        <translation>Periksa email Anda untuk tautan konfirmasi</translation>
    </message>
    <message>
        <source>address_too_short</source>
        <translation>Alamat terlalu pendek</translation>
    </message>
    <message>
        <source>no_addresses_yet</source>
        <translation>Belum ada alamat</translation>
    </message>
    <message>
        <source>add_first_address</source>
        <translation>Tambahkan alamat penarikan pertama Anda. Persetujuan biasanya memakan waktu kurang dari 24 jam.</translation>
    </message>
    <message>
        <source>address_pending_email</source>
        <translation>Menunggu konfirmasi email</translation>
    </message>
    <message>
        <source>address_pending_review</source>
        <translation>Menunggu persetujuan broker</translation>
    </message>
    <message>
        <source>address_pending_upload</source>
        <translation>Menunggu dimasukkan ke whitelist</translation>
    </message>
    <message>
        <source>address_approved</source>
        <translation>Disetujui</translation>
    </message>
    <message>
        <source>address_rejected</source>
        <translation>Ditolak</translation>
    </message>
    <message>
        <source>address_expired</source>
        <translation>Kedaluwarsa</translation>
    </message>
    <message>
        <source>resend_email</source>
        <translation>Kirim Ulang Email</translation>
    </message>
    <message>
        <source>delete_address</source>
        <translation>Hapus</translation>
    </message>
    <message>
        <source>confirm_remove_address</source>
        <translation>Hapus alamat ini?</translation>
    </message>
    <message>
        <source>address_removed</source>
        <translation>Alamat dihapus</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>Disalin</translation>
    </message>
    <message>
        <source>alert_set_failed</source>
        <translation>Gagal memasang peringatan. Coba lagi.</translation>
    </message>
    <message>
        <source>timeframe</source>
        <translation>Timeframe</translation>
    </message>
    <message>
        <source>could_not_open_link</source>
        <translation>Tidak dapat membuka tautan</translation>
    </message>
</context>
</TS>
