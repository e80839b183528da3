-- Stored routines. The script is run with "$$" as its starting delimiter. The
-- first routine is written "DROP ... $$", "CREATE ... $$", "DELIMITER ;"; every
-- further one "DROP ...;", "DELIMITER $$", "CREATE ... $$", "DELIMITER ;". Each
-- DROP PROCEDURE and CREATE PROCEDURE stands inside a "/*!50003 ... */" comment.

/*!50003 DROP PROCEDURE IF EXISTS `attLogMatch` */$$
/*!50003 CREATE PROCEDURE `attLogMatch`(IN `_id` VARCHAR(15), IN `_tg` DATETIME, IN `_tm` TIME, IN `_idshift` INT(11))
BEGIN
  -- Classifies one scan time of an employee as "masuk", "istirahat",
  -- "selesai istirahat" or "pulang" from the shift's times of the weekday, the
  -- scan windows of the rules and the employee's last status of the day, and
  -- returns it with the employee's shift assignment.
  DECLARE _masuk TIME;
  DECLARE _istirahat TIME;
  DECLARE _selesaiistirahat TIME;
  DECLARE _pulang TIME;
  DECLARE _statusakhir VARCHAR(20);
  DECLARE _status VARCHAR(20);
  SELECT h.`jammasuk`, h.`jamistirahat`, h.`jamselesaiistirahat`, h.`jampulang`
    INTO _masuk, _istirahat, _selesaiistirahat, _pulang
    FROM `att_jadwal_shift` s
    JOIN `att_hari_kerja` h ON h.`idjadwalshift` = s.`idjadwalshift`
    WHERE s.`idshift` = _idshift AND h.`hari` = DAYOFWEEK(_tg)
    LIMIT 1;
  SELECT l.`status` INTO _statusakhir
    FROM `att_log` l
    WHERE l.`idkaryawan` = _id AND DATE(l.`tanggal`) = DATE(_tg)
    ORDER BY l.`tanggal` DESC, l.`jam` DESC
    LIMIT 1;
  SELECT `scanmasukawal`, `scanmasukakhir`, `scanpulangawal`, `scanpulangakhir`
    INTO @scanmasukawal, @scanmasukakhir, @scanpulangawal, @scanpulangakhir
    FROM `att_rules`;
  SET _status = CASE
    WHEN _statusakhir IS NULL
      AND _tm BETWEEN SUBTIME(_masuk, SEC_TO_TIME(@scanmasukawal * 60)) AND ADDTIME(_masuk, SEC_TO_TIME(@scanmasukakhir * 60))
      THEN 'masuk'
    WHEN _statusakhir = 'masuk' AND _tm >= _istirahat AND _tm < _selesaiistirahat THEN 'istirahat'
    WHEN _statusakhir = 'istirahat' THEN 'selesai istirahat'
    WHEN _tm BETWEEN SUBTIME(_pulang, SEC_TO_TIME(@scanpulangawal * 60)) AND ADDTIME(_pulang, SEC_TO_TIME(@scanpulangakhir * 60))
      THEN 'pulang'
    ELSE NULL
  END;
  SELECT _id AS `idkaryawan`, DATE(_tg) AS `tanggal`, _tm AS `jam`, _status AS `status`, k.`idjadwalshift`, k.`idshift`
    FROM `att_jadwal_karyawan` k
    WHERE k.`idkaryawan` = _id;
END */$$
DELIMITER ;

/*!50003 DROP PROCEDURE IF EXISTS `sp_kode` */;
DELIMITER $$
/*!50003 CREATE PROCEDURE `sp_kode`(IN `_tabel` VARCHAR(20), OUT `_kode` VARCHAR(20))
BEGIN
  -- Gives the next document code of a kind: the kind's prefix followed by its
  -- next number with leading zeros to 7 digits, and counts the number up.
  -- A kind without a counter row gives NULL and changes nothing.
  DECLARE _nomor INT DEFAULT NULL;
  SET _kode = NULL;
  SELECT `noakhir` + 1 INTO _nomor
    FROM `tempnomor` WHERE `tabel` = _tabel LIMIT 1;
  SELECT CONCAT(`prefix`, RIGHT(10000000 + _nomor, 7)) INTO _kode
    FROM `tempnomor` WHERE `tabel` = _tabel LIMIT 1;
  UPDATE `tempnomor` SET `noakhir` = _nomor WHERE `tabel` = _tabel;
END */$$
DELIMITER ;

/*!50003 DROP PROCEDURE IF EXISTS `sp_matchpresensi` */;
DELIMITER $$
/*!50003 CREATE PROCEDURE `sp_matchpresensi`(IN `_iddepartemen` INTEGER, IN `_bulan` DATE)
BEGIN
  -- Matches the scans of the month of _bulan to the department's lines and
  -- posts them. The arrival is the first or last scan (as the rules say) in
  -- the window around the scheduled start, the departure likewise around the
  -- scheduled end; a scheduled line with neither is absent without reason
  -- (code 2), else present (code 1). The windows are compared as date and
  -- time, so the departure of a shift that ends after midnight is found among
  -- the next day's scans. Lines edited by hand (manual) are left alone.
  SET @scanmasukawal = NULL, @scanmasukakhir = NULL, @scanpulangawal = NULL, @scanpulangakhir = NULL,
      @scanmasukdianggap = NULL, @scanpulangdianggap = NULL;
  SELECT `scanmasukawal`, `scanmasukakhir`, `scanpulangawal`, `scanpulangakhir`, `scanmasukdianggap`, `scanpulangdianggap`
    INTO @scanmasukawal, @scanmasukakhir, @scanpulangawal, @scanpulangakhir, @scanmasukdianggap, @scanpulangdianggap
    FROM `att_rules`;
  UPDATE `att_jadwal_log` j
  SET j.`jammasuk` = (
        SELECT IF(@scanmasukdianggap = 'scan awal', MIN(TIMESTAMP(s.`tanggal`, s.`jam`)), MAX(TIMESTAMP(s.`tanggal`, s.`jam`)))
        FROM `scan_log` s
        WHERE s.`idkaryawan` = j.`idkaryawan`
          AND s.`tanggal` BETWEEN DATE(j.`jadwalmasuk` - INTERVAL @scanmasukawal MINUTE)
                              AND DATE(j.`jadwalmasuk` + INTERVAL @scanmasukakhir MINUTE)
          AND TIMESTAMP(s.`tanggal`, s.`jam`) BETWEEN j.`jadwalmasuk` - INTERVAL @scanmasukawal MINUTE
                                                  AND j.`jadwalmasuk` + INTERVAL @scanmasukakhir MINUTE),
      j.`jampulang` = (
        SELECT IF(@scanpulangdianggap = 'scan awal', MIN(TIMESTAMP(s.`tanggal`, s.`jam`)), MAX(TIMESTAMP(s.`tanggal`, s.`jam`)))
        FROM `scan_log` s
        WHERE s.`idkaryawan` = j.`idkaryawan`
          AND s.`tanggal` BETWEEN DATE(j.`jadwalpulang` - INTERVAL @scanpulangawal MINUTE)
                              AND DATE(j.`jadwalpulang` + INTERVAL @scanpulangakhir MINUTE)
          AND TIMESTAMP(s.`tanggal`, s.`jam`) BETWEEN j.`jadwalpulang` - INTERVAL @scanpulangawal MINUTE
                                                  AND j.`jadwalpulang` + INTERVAL @scanpulangakhir MINUTE),
      j.`idkehadiran` = IF(j.`adajadwal` = 1, IF(j.`jammasuk` IS NULL AND j.`jampulang` IS NULL, 2, 1), j.`idkehadiran`),
      j.`posted` = 1
  WHERE j.`iddepartemen` = _iddepartemen
    AND MONTH(j.`tanggal`) = MONTH(_bulan) AND YEAR(j.`tanggal`) = YEAR(_bulan)
    AND j.`manual` = 0;
END */$$
DELIMITER ;

/*!50003 DROP PROCEDURE IF EXISTS `sp_prosesjadwal` */;
DELIMITER $$
/*!50003 CREATE PROCEDURE `sp_prosesjadwal`(IN `_blntahun` DATE, IN `_iddepartemen` INTEGER)
BEGIN
  -- Gives every active employee whose position belongs to the department a
  -- day off (shift 0, no schedule, code 3) on each day of the month of
  -- _blntahun on which the employee has no line of the department yet.
  INSERT IGNORE INTO `att_jadwal_log` (`idkaryawan`, `tanggal`, `idshift`, `kodeshift`, `namashift`, `jadwalmasuk`,
    `jadwalpulang`, `iddepartemen`, `adajadwal`, `idkehadiran`, `keterangan`)
  SELECT k.`idkaryawan`, d.`tanggal`, 0, NULL, NULL, NULL, NULL, _iddepartemen, 0, 3, NULL
  FROM (
    SELECT _blntahun - INTERVAL (DAYOFMONTH(_blntahun) - 1) DAY + INTERVAL (t.n + u.n) DAY AS `tanggal`
    FROM (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
          UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) u
    CROSS JOIN (SELECT 0 AS n UNION ALL SELECT 10 UNION ALL SELECT 20 UNION ALL SELECT 30) t
  ) d
  CROSS JOIN `mst_karyawan` k
  JOIN `mst_jabatan` jb ON jb.`idjabatan` = k.`idjabatan`
  WHERE MONTH(d.`tanggal`) = MONTH(_blntahun)
    AND jb.`iddepartemen` = _iddepartemen
    AND k.`statusaktif` = 1
    AND NOT EXISTS (SELECT 1 FROM `att_jadwal_log` x
                    WHERE x.`idkaryawan` = k.`idkaryawan` AND x.`tanggal` = d.`tanggal`
                      AND x.`iddepartemen` = _iddepartemen)
  ORDER BY k.`idkaryawan`, d.`tanggal`;
END */$$
DELIMITER ;

/*!50003 DROP PROCEDURE IF EXISTS `sp_prosesjadwal_dep` */;
DELIMITER $$
/*!50003 CREATE PROCEDURE `sp_prosesjadwal_dep`(IN `_blntahun` DATE, IN `_iddepartemen` INTEGER)
BEGIN
  -- Schedules the month of _blntahun for the department: every active
  -- employee of the department gets, on every day, one line per shift of the
  -- department (one line with shift 0 when it has none), scheduled and
  -- present (code 1). A day on which the employee already has any line of the
  -- department gets nothing, and existing lines are never changed. The end of
  -- a shift that crosses midnight is put on the same day here; the caller
  -- moves it to the next day.
  INSERT IGNORE INTO `att_jadwal_log` (`idkaryawan`, `tanggal`, `idshift`, `kodeshift`, `namashift`, `jadwalmasuk`,
    `jadwalpulang`, `iddepartemen`, `adajadwal`, `idkehadiran`, `keterangan`)
  SELECT k.`idkaryawan`, d.`tanggal`, IFNULL(s.`idshift`, 0), s.`kodeshift`, s.`namashift`,
    CONCAT(d.`tanggal`, ' ', s.`jammulai`), CONCAT(d.`tanggal`, ' ', s.`jamselesai`),
    _iddepartemen, 1, 1, NULL
  FROM (
    SELECT _blntahun - INTERVAL (DAYOFMONTH(_blntahun) - 1) DAY + INTERVAL (t.n + u.n) DAY AS `tanggal`
    FROM (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
          UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) u
    CROSS JOIN (SELECT 0 AS n UNION ALL SELECT 10 UNION ALL SELECT 20 UNION ALL SELECT 30) t
  ) d
  CROSS JOIN `mst_karyawan` k
  LEFT JOIN `att_shift` s ON s.`iddepartemen` = k.`iddept`
  WHERE MONTH(d.`tanggal`) = MONTH(_blntahun)
    AND k.`iddept` = _iddepartemen
    AND k.`statusaktif` = 1
    AND NOT EXISTS (SELECT 1 FROM `att_jadwal_log` x
                    WHERE x.`idkaryawan` = k.`idkaryawan` AND x.`tanggal` = d.`tanggal`
                      AND x.`iddepartemen` = _iddepartemen)
  ORDER BY k.`idkaryawan`, d.`tanggal`, s.`idshift`;
END */$$
DELIMITER ;
