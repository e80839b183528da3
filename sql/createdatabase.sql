-- Creates every table of the database: for each table, in alphabetical order of
-- the table names, its DROP, its CREATE and, where it has any, one INSERT with
-- its seed rows. Foreign-key checks are off while the script runs, so the order
-- of the tables does not matter for their constraints and seed rows may refer
-- to rows that do not exist. Key and constraint names are shown to users in the
-- server's duplicate-key and foreign-key messages: keep them as they are.
-- Timestamp defaults are written out, because the server does not supply them
-- (explicit_defaults_for_timestamp).

SET FOREIGN_KEY_CHECKS=0;

-- Application and version record

DROP TABLE IF EXISTS `applog`;
CREATE TABLE `applog` (
  `aid` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `aname` varchar(20) NOT NULL DEFAULT '',
  `aver` varchar(10) NOT NULL DEFAULT '',
  `adate` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `alog` text DEFAULT NULL,
  `aupdate` timestamp NOT NULL DEFAULT '0000-00-00 00:00:00',
  `h` char(32) DEFAULT NULL,
  PRIMARY KEY (`aid`) USING BTREE,
  KEY `adate` (`adate`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8;
INSERT INTO `applog` (`aid`, `aname`, `aver`, `adate`, `alog`, `aupdate`, `h`) VALUES
  (1, 'tivoro', '2.0.1', '2016-01-04 11:17:41', NULL, '2016-05-23 10:34:03', '9b1f0c4e7a2d58316e0f4c2b8a7d3e65');

-- Fingerprint devices. Only the address and the port reach a device; the
-- name, serial number, codes and address of the seed row are placeholders.

DROP TABLE IF EXISTS `att_device`;
CREATE TABLE `att_device` (
  `iddevice` int(11) NOT NULL AUTO_INCREMENT,
  `devicename` varchar(50) DEFAULT NULL,
  `serialnumber` varchar(50) DEFAULT NULL,
  `verificationcode` varchar(50) DEFAULT NULL,
  `activationcode` varchar(50) DEFAULT NULL,
  `ipaddress` varchar(15) DEFAULT NULL,
  `port` varchar(5) DEFAULT NULL,
  PRIMARY KEY (`iddevice`) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `att_device` (`iddevice`, `devicename`, `serialnumber`, `verificationcode`, `activationcode`, `ipaddress`, `port`) VALUES
  (1, 'Mesin Sidik Jari 1', '0000000000000', '0000-0000-0000-0000-0000-0000-0000-0000', NULL, '192.168.1.201', '4370');

-- Schedule-and-attendance lines: one per employee, day and shift (shift 0 for
-- a line without a shift). The comment of each column says whether the
-- schedule ("jadwal"), the attendance log ("log") or both write it.

DROP TABLE IF EXISTS `att_jadwal_log`;
CREATE TABLE `att_jadwal_log` (
  `idkaryawan` int(11) NOT NULL COMMENT 'jadwal',
  `tanggal` date NOT NULL COMMENT 'jadwal',
  `idshift` int(11) NOT NULL DEFAULT 0 COMMENT 'jadwal',
  `kodeshift` varchar(3) DEFAULT NULL COMMENT 'jadwal',
  `namashift` varchar(50) DEFAULT NULL COMMENT 'jadwal',
  `jadwalmasuk` datetime DEFAULT NULL COMMENT 'jadwal',
  `jammasuk` datetime DEFAULT NULL COMMENT 'log',
  `jadwalpulang` datetime DEFAULT NULL COMMENT 'jadwal',
  `jampulang` datetime DEFAULT NULL COMMENT 'log',
  `iddepartemen` int(11) DEFAULT NULL COMMENT 'jadwal',
  `adajadwal` tinyint(1) DEFAULT 1 COMMENT 'jadwal',
  `idkehadiran` int(11) DEFAULT NULL COMMENT 'jadwal, log',
  `keterangan` varchar(100) DEFAULT NULL COMMENT 'jadwal, log (keterangan tambahan)',
  `manual` tinyint(1) DEFAULT 0 COMMENT 'log',
  `posted` tinyint(1) DEFAULT 0 COMMENT 'log (posting unposting di log)',
  `hitungminlembur` int(11) DEFAULT NULL COMMENT 'batas minimal mulai dihitung lembur',
  `nilailembur` decimal(19,4) DEFAULT NULL COMMENT 'nilai rupiah lembur per jam',
  `makspindahshift` int(11) DEFAULT NULL COMMENT 'batas maksimal dianggap pindah shift',
  `toleransi` int(11) DEFAULT NULL COMMENT 'toleransi keterlambatan',
  `terlambat` decimal(19,4) DEFAULT NULL COMMENT 'rupiah potongan keterlambatan per menit',
  PRIMARY KEY (`idkaryawan`,`tanggal`,`idshift`) USING BTREE,
  KEY `att_jadwal_log_iddepartemen` (`iddepartemen`) USING BTREE,
  KEY `att_jadwal_log_idkaryawan` (`idkaryawan`) USING BTREE,
  KEY `att_jadwal_log_idshift` (`idshift`) USING BTREE,
  KEY `att_jadwal_log_idkehadiran` (`idkehadiran`) USING BTREE,
  KEY `att_jadwal_log_jampulang` (`jampulang`,`jammasuk`),
  KEY `att_jadwal_log_tanggal` (`tanggal`) USING BTREE,
  KEY `att_jadwal_log_parameter` (`hitungminlembur`,`makspindahshift`,`toleransi`,`nilailembur`,`terlambat`,`jampulang`),
  CONSTRAINT `att_jadwal_log_iddepartemen` FOREIGN KEY (`iddepartemen`) REFERENCES `mst_departemen` (`iddepartemen`),
  CONSTRAINT `att_jadwal_log_idkehadiran` FOREIGN KEY (`idkehadiran`) REFERENCES `att_kehadiran` (`idkehadiran`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Attendance codes. Codes 1 to 6 are built in: the schedule generation, the
-- matching and the pay slips rely on their ids.

DROP TABLE IF EXISTS `att_kehadiran`;
CREATE TABLE `att_kehadiran` (
  `idkehadiran` int(11) NOT NULL AUTO_INCREMENT,
  `kehadiran` varchar(30) DEFAULT NULL,
  `adajadwal` tinyint(1) DEFAULT 1,
  `digaji` tinyint(1) DEFAULT 1,
  `dijadwalkan` tinyint(1) DEFAULT 1,
  PRIMARY KEY (`idkehadiran`) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `att_kehadiran` (`idkehadiran`, `kehadiran`, `adajadwal`, `digaji`, `dijadwalkan`) VALUES
  (1, 'Masuk', 1, 1, 1),
  (2, 'Tanpa Alasan', 1, 0, 0),
  (3, 'Libur', 0, 1, 1),
  (4, 'Cuti', 0, 1, 1),
  (5, 'Sakit', 1, 1, 0),
  (6, 'Izin', 1, 1, 0),
  (7, 'Libur Keagamaan', 1, 1, 1),
  (8, 'Libur Nasional', 1, 1, 1),
  (9, 'Dinas Luar', 1, 1, 1);

-- Attendance rules: a single row, read whole by the matching

DROP TABLE IF EXISTS `att_rules`;
CREATE TABLE `att_rules` (
  `idrules` int(11) NOT NULL AUTO_INCREMENT,
  `scanmasukawal` int(3) DEFAULT 0,
  `scanmasukakhir` int(3) DEFAULT 0,
  `scanpulangawal` int(3) DEFAULT 0,
  `scanpulangakhir` int(3) DEFAULT 0,
  `tukaristirahat` enum('ya','tidak') DEFAULT NULL,
  `toleransiterlambat` int(3) DEFAULT NULL,
  `scanmasukdianggap` enum('scan awal','scan akhir') DEFAULT NULL,
  `scanpulangdianggap` enum('scan awal','scan akhir') DEFAULT NULL,
  `masuklibur` enum('lembur','tidak dihitung') DEFAULT NULL,
  PRIMARY KEY (`idrules`) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `att_rules` (`idrules`, `scanmasukawal`, `scanmasukakhir`, `scanpulangawal`, `scanpulangakhir`,
  `tukaristirahat`, `toleransiterlambat`, `scanmasukdianggap`, `scanpulangdianggap`, `masuklibur`) VALUES
  (1, 60, 60, 60, 60, 'tidak', 30, 'scan awal', 'scan awal', 'tidak dihitung');

-- Shifts, each owned by one department

DROP TABLE IF EXISTS `att_shift`;
CREATE TABLE `att_shift` (
  `idshift` int(11) NOT NULL AUTO_INCREMENT,
  `kodeshift` varchar(3) DEFAULT NULL,
  `namashift` varchar(50) DEFAULT NULL,
  `keterangan` text DEFAULT NULL,
  `iddepartemen` int(11) DEFAULT NULL,
  `jammulai` time DEFAULT NULL,
  `jamselesai` time DEFAULT NULL,
  `lewathari` tinyint(1) DEFAULT 0,
  `toleransi` int(11) NOT NULL DEFAULT 0 COMMENT 'toleransi keterlambatan',
  `terlambat` decimal(19,4) NOT NULL DEFAULT 0.0000 COMMENT 'rupiah potongan keterlambatan per menit',
  `hitungminlembur` int(11) DEFAULT NULL COMMENT 'batas minimal mulai dihitung lembur',
  `nilailembur` decimal(19,4) NOT NULL DEFAULT 0.0000 COMMENT 'nilai rupiah lembur per jam',
  `makspindahshift` int(11) NOT NULL COMMENT 'batas maksimal dianggap pindah shift',
  PRIMARY KEY (`idshift`) USING BTREE,
  KEY `att_shift_idunik` (`iddepartemen`,`kodeshift`) USING BTREE,
  KEY `iddepartemen` (`iddepartemen`) USING BTREE,
  CONSTRAINT `att_shift_iddepartemen` FOREIGN KEY (`iddepartemen`) REFERENCES `mst_departemen` (`iddepartemen`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Leave types

-- Work table of the deduction window: the percentage and the amount of each
-- employee of a position while a deduction is edited

DROP TABLE IF EXISTS `detailpotongankaryawan`;
CREATE TABLE `detailpotongankaryawan` (
  `idkaryawan` int(11) DEFAULT NULL,
  `nik` varchar(100) DEFAULT NULL,
  `nama` varchar(100) DEFAULT NULL,
  `idjabatan` int(11) DEFAULT NULL,
  `nilaipotonganpersen` decimal(19,4) DEFAULT NULL,
  `nilaipotonganrupiah` decimal(19,4) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Pay per attended shift and overtime rate by employment status, education
-- level and a set of positions (their ids joined by "," without blanks)

DROP TABLE IF EXISTS `hitungpershift`;
CREATE TABLE `hitungpershift` (
  `idhitung` int(11) NOT NULL AUTO_INCREMENT,
  `idstatuskaryawan` int(11) NOT NULL,
  `idpendidikan` int(11) NOT NULL,
  `idjabatan` varchar(200) NOT NULL,
  `pershift` decimal(19,4) NOT NULL DEFAULT 0.0000,
  `lembur` decimal(19,4) NOT NULL DEFAULT 0.0000,
  PRIMARY KEY (`idhitung`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=28 DEFAULT CHARSET=latin1;

DROP TABLE IF EXISTS `mst_cuti`;
CREATE TABLE `mst_cuti` (
  `idcuti` int(11) NOT NULL AUTO_INCREMENT,
  `namacuti` varchar(100) DEFAULT NULL,
  `idstatuskaryawan` int(11) DEFAULT NULL,
  `jumlahhari` int(11) NOT NULL DEFAULT 1,
  `periode` enum('Dalam 1 Tahun','Tak Terbatas') NOT NULL DEFAULT 'Dalam 1 Tahun',
  PRIMARY KEY (`idcuti`) USING BTREE,
  KEY `idstatuskaryawan` (`idstatuskaryawan`) USING BTREE,
  CONSTRAINT `mst_cuti_ibfk_1` FOREIGN KEY (`idstatuskaryawan`) REFERENCES `mst_status_karyawan` (`idstatuskaryawan`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Departments

DROP TABLE IF EXISTS `mst_departemen`;
CREATE TABLE `mst_departemen` (
  `iddepartemen` int(11) NOT NULL AUTO_INCREMENT,
  `namadepartemen` varchar(30) DEFAULT NULL,
  `iddevice` int(11) DEFAULT 1,
  PRIMARY KEY (`iddepartemen`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=42 DEFAULT CHARSET=utf8;
INSERT INTO `mst_departemen` (`iddepartemen`, `namadepartemen`, `iddevice`) VALUES
  (1, 'Administrasi', 1),
  (2, 'Karyawan', 1);

-- Grades

DROP TABLE IF EXISTS `mst_golongan`;
CREATE TABLE `mst_golongan` (
  `idgolongan` int(11) NOT NULL AUTO_INCREMENT,
  `nama` varchar(40) NOT NULL DEFAULT '',
  PRIMARY KEY (`idgolongan`) USING BTREE,
  KEY `nama` (`nama`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=7 DEFAULT CHARSET=utf8;
INSERT INTO `mst_golongan` (`idgolongan`, `nama`) VALUES
  (1, 'I A'),
  (2, 'I B'),
  (3, 'I C'),
  (4, 'II A'),
  (5, 'II B'),
  (6, 'II C');

-- Positions (the column harikerjastandar is added by the upgrade after login)

DROP TABLE IF EXISTS `mst_jabatan`;
CREATE TABLE `mst_jabatan` (
  `idjabatan` int(11) NOT NULL AUTO_INCREMENT,
  `nama` varchar(50) NOT NULL,
  `level` varchar(50) DEFAULT NULL,
  `iddepartemen` int(11) DEFAULT NULL,
  `kelompok` enum('Medis','Non Medis') NOT NULL DEFAULT 'Non Medis',
  `minshift` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`idjabatan`) USING BTREE,
  KEY `nama` (`nama`) USING BTREE,
  KEY `iddepartemen` (`iddepartemen`) USING BTREE,
  KEY `level` (`level`) USING BTREE,
  CONSTRAINT `mst_jabatan_iddepartemen` FOREIGN KEY (`iddepartemen`) REFERENCES `mst_departemen` (`iddepartemen`)
) ENGINE=InnoDB AUTO_INCREMENT=33 DEFAULT CHARSET=utf8;
INSERT INTO `mst_jabatan` (`idjabatan`, `nama`, `level`, `iddepartemen`, `kelompok`, `minshift`) VALUES
  (1, 'Administrasi', 'Administrasi', 1, 'Non Medis', 0),
  (2, 'Karyawan', 'Karyawan', 2, 'Non Medis', 0);

-- Employees (the columns norek and bankrek are added by the upgrade after login).
-- The counter is reset after the seed row, so that the next employee gets id 2.

DROP TABLE IF EXISTS `mst_karyawan`;
CREATE TABLE `mst_karyawan` (
  `idkaryawan` int(11) NOT NULL AUTO_INCREMENT,
  `nik` varchar(20) DEFAULT NULL,
  `nama` varchar(40) DEFAULT NULL,
  `tptlahir` varchar(25) DEFAULT NULL,
  `tgllahir` date DEFAULT NULL,
  `idpddkn` int(11) DEFAULT NULL,
  `jurpddkn` varchar(30) DEFAULT NULL,
  `alamat` varchar(80) DEFAULT NULL,
  `statusnikah` enum('belum nikah','nikah','cerai mati','cerai hidup') DEFAULT 'belum nikah',
  `jmlanak` tinyint(2) DEFAULT 0,
  `tglmasuk` date DEFAULT NULL,
  `idgolongan` int(11) DEFAULT NULL,
  `periodegaji` enum('bulanan','mingguan','harian') DEFAULT 'bulanan',
  `idjabatan` int(11) DEFAULT NULL,
  `idstatuskaryawan` int(11) DEFAULT NULL,
  `idjnsjadwal` int(11) NOT NULL DEFAULT 1,
  `statusaktif` enum('aktif','non aktif') DEFAULT NULL,
  `hakakses` tinyint(1) DEFAULT 0,
  `jnskelamin` enum('laki-laki','perempuan') DEFAULT 'laki-laki',
  `iddevice` int(11) DEFAULT 1,
  `iddept` int(11) DEFAULT NULL,
  `notelp` varchar(100) DEFAULT NULL,
  `noktp` varchar(100) DEFAULT NULL,
  `perguruantinggi` varchar(150) DEFAULT NULL,
  `nostr` varchar(100) DEFAULT NULL,
  `tglterbitstr` date DEFAULT NULL,
  `tglhabisstr` date DEFAULT NULL,
  `nosip` varchar(100) DEFAULT NULL,
  `tglsip` date DEFAULT NULL,
  `sipke` int(11) DEFAULT NULL,
  `gajipokok` decimal(19,4) NOT NULL DEFAULT 0.0000,
  PRIMARY KEY (`idkaryawan`) USING BTREE,
  UNIQUE KEY `mst_karyawan_nik` (`nik`) USING BTREE,
  KEY `idpddkn` (`idpddkn`) USING BTREE,
  KEY `idjabatan` (`idjabatan`) USING BTREE,
  KEY `idstatuskaryawan` (`idstatuskaryawan`) USING BTREE,
  KEY `karyawan_golmasuk` (`idgolongan`) USING BTREE,
  KEY `mst_karyawan_idkaryawan` (`idkaryawan`) USING BTREE,
  KEY `mst_karyawan_idgolongan` (`idgolongan`) USING BTREE,
  KEY `mst_karyawan_iddevice` (`iddevice`) USING BTREE,
  KEY `mst_karyawan_idstatuskaryawan` (`idstatuskaryawan`) USING BTREE,
  KEY `mst_karyawan_idjabatan` (`idjabatan`) USING BTREE,
  KEY `mst_karyawan_idpddkn` (`idpddkn`) USING BTREE,
  CONSTRAINT `karyawan_device` FOREIGN KEY (`iddevice`) REFERENCES `att_device` (`iddevice`) ON UPDATE CASCADE,
  CONSTRAINT `karyawan_golongan` FOREIGN KEY (`idgolongan`) REFERENCES `mst_golongan` (`idgolongan`) ON UPDATE CASCADE,
  CONSTRAINT `karyawan_jabatan` FOREIGN KEY (`idjabatan`) REFERENCES `mst_jabatan` (`idjabatan`) ON UPDATE CASCADE,
  CONSTRAINT `karyawan_pddkn` FOREIGN KEY (`idpddkn`) REFERENCES `mst_pendidikan` (`idpddkn`) ON UPDATE CASCADE,
  CONSTRAINT `karyawan_statuskaryawan` FOREIGN KEY (`idstatuskaryawan`) REFERENCES `mst_status_karyawan` (`idstatuskaryawan`) ON UPDATE CASCADE
) ENGINE=InnoDB AUTO_INCREMENT=333 DEFAULT CHARSET=utf8;
INSERT INTO `mst_karyawan` (`idkaryawan`, `nik`, `nama`, `tptlahir`, `tgllahir`, `idpddkn`, `jurpddkn`, `alamat`,
  `statusnikah`, `jmlanak`, `tglmasuk`, `idgolongan`, `periodegaji`, `idjabatan`, `idstatuskaryawan`, `idjnsjadwal`,
  `statusaktif`, `hakakses`, `jnskelamin`, `iddevice`, `iddept`, `notelp`, `noktp`, `perguruantinggi`, `nostr`,
  `tglterbitstr`, `tglhabisstr`, `nosip`, `tglsip`, `sipke`, `gajipokok`) VALUES
  (1, '01', 'Administrator', '-', '1988-01-01', 9, NULL, '-',
   'belum nikah', 0, '2011-01-01', 1, 'bulanan', 7, 1, 1,
   'aktif', 0, 'laki-laki', 1, 2, NULL, NULL, NULL, '-',
   '1988-01-01', '2200-01-01', '-', '1988-01-01', 1, 0.0000);
ALTER TABLE `mst_karyawan` AUTO_INCREMENT=0;

-- Fingerprint templates of the employees

DROP TABLE IF EXISTS `mst_karyawan_detail`;
CREATE TABLE `mst_karyawan_detail` (
  `idkaryawan` int(11) NOT NULL,
  `idx` int(10) NOT NULL,
  `sidikjari` text DEFAULT NULL,
  PRIMARY KEY (`idkaryawan`,`idx`) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Extra positions of the employees

DROP TABLE IF EXISTS `mst_karyawanjabatan`;
CREATE TABLE `mst_karyawanjabatan` (
  `idkaryawan` int(11) NOT NULL DEFAULT 0,
  `idjabatan` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`idkaryawan`,`idjabatan`) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
INSERT INTO `mst_karyawanjabatan` (`idkaryawan`, `idjabatan`) VALUES
  (1, 7);

-- National holidays

DROP TABLE IF EXISTS `mst_liburnasional`;
CREATE TABLE `mst_liburnasional` (
  `tanggal` date DEFAULT NULL,
  `keterangan` varchar(200) DEFAULT NULL,
  `nilai` decimal(19,4) DEFAULT 0.0000
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Education levels

DROP TABLE IF EXISTS `mst_pendidikan`;
CREATE TABLE `mst_pendidikan` (
  `idpddkn` int(11) NOT NULL AUTO_INCREMENT,
  `nama` varchar(10) NOT NULL DEFAULT '',
  `keterangan` varchar(50) NOT NULL,
  PRIMARY KEY (`idpddkn`) USING BTREE,
  KEY `nama` (`nama`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=12 DEFAULT CHARSET=utf8;
INSERT INTO `mst_pendidikan` (`idpddkn`, `nama`, `keterangan`) VALUES
  (1, 'SD', 'Sekolah Dasar'),
  (2, 'SMP', 'Sekolah Menengah Pertama'),
  (3, 'SMA', 'Sekolah Menengah Akhir'),
  (4, 'SMK', 'Sekolah Kejuruan'),
  (5, 'D1', 'Diproma'),
  (6, 'D2', 'Diploma'),
  (7, 'D3', 'Diploma'),
  (8, 'D4', 'Diploma'),
  (9, 'S1', 'Sarjana'),
  (10, 'S2', 'Magister'),
  (11, 'S3', '');

-- Employee statuses

-- Pay period: the days of the month on which it starts and ends, and whether
-- it ends in the following month (one row)

DROP TABLE IF EXISTS `mst_periodegaji`;
CREATE TABLE `mst_periodegaji` (
  `mulai` int(2) NOT NULL DEFAULT 1,
  `selesai` int(2) NOT NULL DEFAULT 1,
  `berikutnya` int(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (`mulai`,`selesai`,`berikutnya`) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
INSERT INTO `mst_periodegaji` (`mulai`, `selesai`, `berikutnya`) VALUES
  (1, 31, 0);

-- Deductions: a default percentage of the base salary or a default amount per
-- pay period (ids 5 and 6 are the built-in ones)

DROP TABLE IF EXISTS `mst_potongan`;
CREATE TABLE `mst_potongan` (
  `idpotongan` int(11) NOT NULL AUTO_INCREMENT,
  `namapotongan` varchar(30) DEFAULT NULL,
  `persen` decimal(19,4) NOT NULL DEFAULT 0.0000,
  `rupiah` decimal(19,4) NOT NULL DEFAULT 0.0000,
  PRIMARY KEY (`idpotongan`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=8 AVG_ROW_LENGTH=682 DEFAULT CHARSET=utf8;
INSERT INTO `mst_potongan` (`idpotongan`, `namapotongan`, `persen`, `rupiah`) VALUES
  (5, 'Potongan BPJS Kesehatan', 0.0000, 0.0000),
  (6, 'Potongan BPJS TK', 0.0000, 0.0000);

DROP TABLE IF EXISTS `mst_status_karyawan`;
CREATE TABLE `mst_status_karyawan` (
  `idstatuskaryawan` int(11) NOT NULL AUTO_INCREMENT,
  `nama` varchar(20) NOT NULL DEFAULT '',
  PRIMARY KEY (`idstatuskaryawan`) USING BTREE,
  KEY `nama` (`nama`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=6 DEFAULT CHARSET=utf8;
INSERT INTO `mst_status_karyawan` (`idstatuskaryawan`, `nama`) VALUES
  (1, 'Tetap'),
  (2, 'Magang'),
  (3, 'Tidak Tetap'),
  (4, 'Kontrak'),
  (5, 'Paruh Waktu');

-- Work table of the attendance processing, emptied and filled on every run

-- Allowances: default amount, paid per pay period or per attended shift, and
-- the months of service needed before an employee receives it

DROP TABLE IF EXISTS `mst_tunjangan`;
CREATE TABLE `mst_tunjangan` (
  `idtunjangan` int(11) NOT NULL AUTO_INCREMENT,
  `namatunjangan` varchar(30) DEFAULT NULL,
  `nilai` decimal(19,4) NOT NULL DEFAULT 0.0000,
  `terima` enum('bulanan','shift') NOT NULL DEFAULT 'bulanan',
  `minmasakerja` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`idtunjangan`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=11 AVG_ROW_LENGTH=682 DEFAULT CHARSET=utf8;
INSERT INTO `mst_tunjangan` (`idtunjangan`, `namatunjangan`, `nilai`, `terima`, `minmasakerja`) VALUES
  (1, 'Tunjangan Fungsional', 0.0000, 'bulanan', 3),
  (2, 'Tunjangan Transport', 0.0000, 'shift', 0),
  (4, 'Tunjangan Struktural', 0.0000, 'bulanan', 0),
  (5, 'Tunjangan Pendidikan', 0.0000, 'bulanan', 0),
  (6, 'Tunjangan Masa Kerja', 0.0000, 'bulanan', 36),
  (7, 'Tunjangan Kehadiran', 0.0000, 'shift', 0),
  (8, 'Tunjangan BPJS Kesehatan', 0.0000, 'bulanan', 0),
  (9, 'Tunjangan makan(shift Malam)', 0.0000, 'shift', 0),
  (10, 'Tunjangan BPJS TK', 0.0000, 'bulanan', 1);

DROP TABLE IF EXISTS `presensi_temp`;
CREATE TABLE `presensi_temp` (
  `idkaryawan` int(11) DEFAULT NULL,
  `jammasuk` datetime DEFAULT NULL,
  `jampulang` datetime DEFAULT NULL,
  `idshift` int(11) DEFAULT NULL,
  `masuk` int(11) DEFAULT NULL,
  `pulang` int(11) DEFAULT NULL,
  `iddepartemen` int(11) DEFAULT NULL,
  `tanggal` datetime DEFAULT NULL,
  `jam` time DEFAULT NULL,
  `absen` int(11) NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Time of the last attendance processing run

DROP TABLE IF EXISTS `prosesscan`;
CREATE TABLE `prosesscan` (
  `tanggal` datetime NOT NULL DEFAULT '0000-00-00 00:00:00',
  PRIMARY KEY (`tanggal`) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Raw attendance scans. The scan number is part of the key, so a scan read
-- again from a device is stored again.

-- Not used by the program; kept so that the database holds every table

DROP TABLE IF EXISTS `py_gaji_karyawan`;
CREATE TABLE `py_gaji_karyawan` (
  `idkaryawan` char(9) NOT NULL,
  `iditemgaji` int(11) NOT NULL,
  `nominal` decimal(19,0) DEFAULT NULL,
  PRIMARY KEY (`idkaryawan`,`iditemgaji`) USING BTREE
) ENGINE=InnoDB AVG_ROW_LENGTH=136 DEFAULT CHARSET=utf8;

-- Pay items. Ids 1 to 5 are computed by the payroll run and rewritten by the
-- pay-item window each time it opens.

DROP TABLE IF EXISTS `py_itemgaji`;
CREATE TABLE `py_itemgaji` (
  `iditemgaji` int(11) NOT NULL AUTO_INCREMENT,
  `nama` varchar(100) DEFAULT NULL,
  `jenis` enum('penerimaan','potongan') NOT NULL DEFAULT 'penerimaan' COMMENT 'penerimaan,potongan',
  `macam` enum('paten','tidak paten') DEFAULT 'paten',
  `tgledit` timestamp NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`iditemgaji`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=31 DEFAULT CHARSET=utf8;
INSERT INTO `py_itemgaji` (`iditemgaji`, `nama`, `jenis`, `macam`, `tgledit`) VALUES
  (1, 'Gaji Pokok', 'penerimaan', 'paten', '2018-04-26 09:12:47'),
  (2, 'Shift Masuk', 'penerimaan', 'paten', '2018-04-11 10:06:24'),
  (3, 'Shift Hari Libur Nasional', 'penerimaan', 'tidak paten', '2018-04-11 10:07:11'),
  (4, 'Over Shift', 'penerimaan', 'paten', '2018-04-11 12:37:40'),
  (5, 'Lembur', 'penerimaan', 'tidak paten', '2018-04-11 12:37:39');

-- Which pay items ("penerimaan", employee 0), allowances ("tunjangan") and
-- deductions ("potongan") apply to which position, with the amounts of each
-- employee. Statements insert into it without a column list: keep the order.

DROP TABLE IF EXISTS `py_itemgaji_detail`;
CREATE TABLE `py_itemgaji_detail` (
  `idjabatan` int(11) NOT NULL,
  `iditemgaji` int(11) NOT NULL,
  `jenis` enum('penerimaan','potongan','tunjangan') NOT NULL DEFAULT 'penerimaan',
  `idkaryawan` int(11) NOT NULL,
  `nilaitunjangan` decimal(19,4) NOT NULL DEFAULT 0.0000,
  `nilaipotonganpersen` decimal(19,4) NOT NULL DEFAULT 0.0000,
  `nilaipotonganrupiah` decimal(19,4) NOT NULL DEFAULT 0.0000,
  PRIMARY KEY (`idjabatan`,`iditemgaji`,`jenis`,`idkaryawan`) USING BTREE,
  KEY `iditemgaji` (`iditemgaji`) USING BTREE,
  CONSTRAINT `py_itemgaji_detail_ibfk_1` FOREIGN KEY (`idjabatan`) REFERENCES `mst_jabatan` (`idjabatan`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Pay slips: one per employee and position for a paid pay period

DROP TABLE IF EXISTS `py_slipgaji`;
CREATE TABLE `py_slipgaji` (
  `idslip` int(10) NOT NULL AUTO_INCREMENT,
  `idkaryawan` int(9) DEFAULT NULL,
  `idjabatan` int(11) NOT NULL,
  `tanggalpembuatanslip` date DEFAULT NULL,
  `iduser` int(11) DEFAULT NULL,
  `statusdibayarkan` enum('sudah dibayarkan','belum dibayarkan') DEFAULT 'belum dibayarkan',
  `tanggalpembayaran` date DEFAULT NULL,
  `tanggaldari` date DEFAULT NULL,
  `tanggalsampai` date DEFAULT NULL,
  `penerimaan` decimal(19,4) DEFAULT NULL,
  `potongan` decimal(19,4) DEFAULT NULL,
  `pajak` decimal(19,4) DEFAULT NULL,
  `takehomepay` decimal(19,4) DEFAULT NULL,
  PRIMARY KEY (`idslip`) USING BTREE,
  KEY `py_slipgaji_periode` (`tanggaldari`,`tanggalsampai`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=19 AVG_ROW_LENGTH=150 DEFAULT CHARSET=utf8;

-- Lines of the pay slips

DROP TABLE IF EXISTS `py_slipgaji_detail`;
CREATE TABLE `py_slipgaji_detail` (
  `idslip` char(10) NOT NULL,
  `iditemgaji` int(11) NOT NULL,
  `jumlah` int(11) DEFAULT 1,
  `nominal` decimal(19,4) DEFAULT NULL,
  `jenis` enum('penerimaan','tunjangan','potongan') NOT NULL,
  `wajib` int(1) NOT NULL DEFAULT 0,
  `idxitem` int(11) NOT NULL,
  PRIMARY KEY (`idslip`,`iditemgaji`,`jenis`) USING BTREE
) ENGINE=InnoDB AVG_ROW_LENGTH=114 DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `scan_log`;
CREATE TABLE `scan_log` (
  `absen` int(11) NOT NULL AUTO_INCREMENT,
  `idkaryawan` int(9) NOT NULL,
  `tanggal` date NOT NULL,
  `jam` time NOT NULL,
  `keterangan` varchar(50) DEFAULT NULL,
  `masuk` int(1) NOT NULL DEFAULT 0,
  `pulang` int(1) NOT NULL DEFAULT 0,
  `proses` int(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (`absen`,`idkaryawan`,`tanggal`,`jam`) USING BTREE,
  UNIQUE KEY `scan_log_cek` (`idkaryawan`,`tanggal`,`jam`),
  KEY `scan_log_proses` (`proses`),
  KEY `scan_log_tanggal` (`tanggal`),
  KEY `scan_log_masuk` (`idkaryawan`,`masuk`),
  KEY `scan_log_pulang` (`idkaryawan`,`pulang`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Records of a terminal that are no scan of an employee (the enrolment number
-- is not a positive employee number): set aside by the download with their
-- text as read and the reason, once each.
DROP TABLE IF EXISTS `scan_log_tolak`;
CREATE TABLE `scan_log_tolak` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `iddevice` int(11) DEFAULT NULL,
  `nomor` varchar(50) NOT NULL DEFAULT '',
  `waktu` varchar(19) NOT NULL DEFAULT '',
  `diambil` datetime DEFAULT NULL,
  `alasan` varchar(200) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `scan_log_tolak_cek` (`iddevice`,`nomor`,`waktu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Column mapping of attendance import files: one row per logical field. The
-- import needs all three rows (code, date and time, name), so the name row is
-- seeded here as well.

DROP TABLE IF EXISTS `setambilfile`;
CREATE TABLE `setambilfile` (
  `kolom_masuk1` varchar(50) DEFAULT NULL,
  `kolom_masuk2` varchar(50) DEFAULT NULL,
  `kolom_pulang1` varchar(50) DEFAULT NULL,
  `kolom_pulang2` varchar(50) DEFAULT NULL
);
INSERT INTO `setambilfile` (`kolom_masuk1`, `kolom_masuk2`, `kolom_pulang1`, `kolom_pulang2`) VALUES
  ('NIK', NULL, 'NIK', NULL),
  ('TANGGAL JAM', NULL, 'TANGGAL JAM', NULL),
  ('NAMA', NULL, 'NAMA', NULL);

-- Key-value settings

DROP TABLE IF EXISTS `setting`;
CREATE TABLE `setting` (
  `nama` varchar(20) NOT NULL,
  `nilai` blob DEFAULT NULL,
  PRIMARY KEY (`nama`) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `setting` (`nama`, `nilai`) VALUES
  ('company', NULL),
  ('logo', NULL),
  ('numeric', NULL);

-- Document-number counters

-- Work table of the payroll run: the pay lines of each employee, rebuilt on
-- every run

DROP TABLE IF EXISTS `shiftmasukkaryawan`;
CREATE TABLE `shiftmasukkaryawan` (
  `idkaryawan` int(11) NOT NULL DEFAULT 0,
  `nikkaryawan` varchar(200) DEFAULT NULL,
  `namakaryawan` varchar(200) DEFAULT NULL,
  `idjabatan` int(11) NOT NULL DEFAULT 0,
  `jabatan` varchar(200) DEFAULT NULL,
  `kelompok` varchar(200) DEFAULT NULL,
  `idstatuskaryawan` int(11) NOT NULL DEFAULT 0,
  `iditemgaji` int(11) NOT NULL DEFAULT 0,
  `namaitemgaji` varchar(200) NOT NULL DEFAULT '',
  `nominalshift` decimal(19,4) NOT NULL DEFAULT 0.0000,
  `jumlahshift` decimal(19,4) NOT NULL DEFAULT 0.0000,
  `minshift` int(11) NOT NULL DEFAULT 0,
  `nilailembur` decimal(19,4) NOT NULL DEFAULT 0.0000,
  `masakerja` int(11) NOT NULL DEFAULT 0,
  `jenis` varchar(30) NOT NULL DEFAULT 'a_penerimaan',
  `wajib` int(1) NOT NULL DEFAULT 1,
  `nomorurut` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`idkaryawan`,`namaitemgaji`) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `tempnomor`;
CREATE TABLE `tempnomor` (
  `idnomor` int(11) NOT NULL AUTO_INCREMENT,
  `tabel` varchar(20) DEFAULT NULL,
  `noakhir` int(11) DEFAULT NULL,
  `prefix` varchar(10) DEFAULT NULL,
  PRIMARY KEY (`idnomor`) USING BTREE,
  UNIQUE KEY `prefix` (`prefix`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=utf8;
INSERT INTO `tempnomor` (`idnomor`, `tabel`, `noakhir`, `prefix`) VALUES
  (1, 'Slip', 0, 'SG'),
  (2, 'SlipDetailGaji', 0, 'SDG');

-- Program users

-- Extra pay lines of an employee entered from the payroll run: exactly one of
-- the item, allowance and deduction columns is set, the other two are 0

DROP TABLE IF EXISTS `transtunjanganpotongan`;
CREATE TABLE `transtunjanganpotongan` (
  `idkaryawan` int(11) NOT NULL,
  `iditemgaji` int(11) NOT NULL,
  `idtunjangan` int(11) NOT NULL,
  `idpotongan` int(11) NOT NULL,
  `nilai` decimal(19,4) DEFAULT 0.0000,
  PRIMARY KEY (`idkaryawan`,`iditemgaji`,`idtunjangan`,`idpotongan`) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Data steps of the login's upgrade that run once per database, each marked
-- here when done (a restored backup brings its marks along)

DROP TABLE IF EXISTS `upgrade_langkah`;
CREATE TABLE `upgrade_langkah` (
  `langkah` varchar(50) NOT NULL,
  `tanggal` datetime DEFAULT NULL,
  PRIMARY KEY (`langkah`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `user`;
CREATE TABLE `user` (
  `iduser` int(11) NOT NULL AUTO_INCREMENT,
  `uname` varchar(20) DEFAULT NULL,
  `nama` varchar(40) DEFAULT NULL,
  `idkaryawan` int(11) DEFAULT NULL,
  `pwd` varchar(50) DEFAULT NULL,
  `idlevel` int(11) NOT NULL,
  `aktif` tinyint(4) DEFAULT 1,
  `tgledit` timestamp NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`iduser`) USING BTREE,
  UNIQUE KEY `uname` (`uname`) USING BTREE,
  KEY `idlevel` (`idlevel`) USING BTREE,
  CONSTRAINT `user_level` FOREIGN KEY (`idlevel`) REFERENCES `user_level` (`idlevel`)
) ENGINE=InnoDB AUTO_INCREMENT=10 DEFAULT CHARSET=utf8;
INSERT INTO `user` (`iduser`, `uname`, `nama`, `idkaryawan`, `pwd`, `idlevel`, `aktif`, `tgledit`) VALUES
  (1, 'admin', 'Administrator', NULL, 'd41d8cd98f00b204e9800998ecf8427e', 1, 1, '2017-11-29 15:43:22');

-- Access rights of the user levels per menu

DROP TABLE IF EXISTS `user_hakakses`;
CREATE TABLE `user_hakakses` (
  `idlevel` int(11) NOT NULL DEFAULT 0,
  `idmenu` int(11) NOT NULL,
  `status` tinyint(1) DEFAULT 0,
  `tambah` tinyint(1) DEFAULT 0,
  `ubah` tinyint(1) DEFAULT 0,
  `hapus` tinyint(1) DEFAULT 0,
  `cetak` tinyint(1) DEFAULT 0,
  PRIMARY KEY (`idlevel`,`idmenu`) USING BTREE,
  KEY `idmenu` (`idmenu`) USING BTREE,
  KEY `iduser` (`idlevel`) USING BTREE,
  CONSTRAINT `user_hakakses_level` FOREIGN KEY (`idlevel`) REFERENCES `user_level` (`idlevel`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `user_hakakses` (`idlevel`, `idmenu`, `status`, `tambah`, `ubah`, `hapus`, `cetak`) VALUES
  (1, 1, 1, 1, 1, 1, 1),
  (1, 2, 1, 1, 1, 1, 1),
  (1, 3, 1, 1, 1, 1, 1),
  (1, 4, 1, 1, 1, 1, 1),
  (1, 5, 1, 1, 1, 1, 1),
  (1, 6, 1, 1, 1, 1, 1),
  (1, 7, 1, 1, 1, 1, 1),
  (1, 8, 1, 1, 1, 1, 1),
  (1, 9, 1, 1, 1, 1, 1),
  (1, 10, 1, 1, 1, 1, 1),
  (1, 11, 1, 1, 1, 1, 1),
  (1, 12, 1, 1, 1, 1, 1),
  (1, 13, 1, 1, 1, 1, 1),
  (1, 14, 1, 1, 1, 1, 1),
  (1, 15, 1, 1, 1, 1, 1),
  (1, 16, 1, 1, 1, 1, 1),
  (1, 17, 1, 1, 1, 1, 1),
  (1, 18, 1, 1, 1, 1, 1),
  (1, 19, 1, 1, 1, 1, 1),
  (1, 20, 1, 1, 1, 1, 1),
  (1, 21, 1, 1, 1, 1, 1),
  (1, 22, 1, 1, 1, 1, 1),
  (1, 23, 1, 1, 1, 1, 1),
  (1, 24, 1, 1, 1, 1, 1),
  (1, 25, 1, 1, 1, 1, 1);

-- User levels

DROP TABLE IF EXISTS `user_level`;
CREATE TABLE `user_level` (
  `idlevel` int(11) NOT NULL AUTO_INCREMENT,
  `namalevel` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`idlevel`) USING BTREE
) ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARSET=utf8;
INSERT INTO `user_level` (`idlevel`, `namalevel`) VALUES
  (1, 'Administrator'),
  (2, 'admin'),
  (3, 'presensi'),
  (4, 'adminalat');

SET FOREIGN_KEY_CHECKS=1;
