#!/usr/bin/python3
"""Writes the small .xls (BIFF8) files the import tests read, into
tests/fixtures/sheet. Run once by hand with Debian's python3-xlwt; the files
are committed, so neither the tests nor the build need xlwt.

    /usr/bin/python3 tools/make-xls-fixtures.py
"""
import datetime
import os
import struct

import xlwt
import xlwt.CompoundDoc

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'tests', 'fixtures', 'sheet')

DATE = xlwt.easyxf(num_format_str='dd/mm/yyyy')
TIME = xlwt.easyxf(num_format_str='hh:mm:ss')
DATETIME = xlwt.easyxf(num_format_str='dd/mm/yyyy hh:mm:ss')


def cell_kinds():
    """One row per kind of cell: date-times, dates, times, numbers, numbers
    stored as text, and a hidden second sheet that must not be read."""
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Presensi')
    for c, title in enumerate(['NIK', 'TANGGAL_JAM', 'TANGGAL', 'JAM', 'NAMA', 'NILAI']):
        sheet.write(0, c, title)
    sheet.write(1, 0, '000123')  # a number typed as text keeps its zeros
    sheet.write(1, 1, datetime.datetime(2024, 3, 5, 7, 2, 0), DATETIME)
    sheet.write(1, 2, datetime.date(2024, 3, 5), DATE)
    sheet.write(1, 3, datetime.time(7, 2, 30), TIME)
    sheet.write(1, 4, 'José Ramírez')
    sheet.write(1, 5, 42)
    sheet.write(2, 0, 1002)  # a number cell
    sheet.write(2, 1, datetime.datetime(2024, 12, 31, 23, 59, 59), DATETIME)
    sheet.write(2, 2, datetime.date(2024, 2, 29), DATE)
    sheet.write(2, 3, datetime.time(0, 0, 0), TIME)
    sheet.write(2, 4, 'Siti')
    sheet.write(2, 5, 12.5)
    hidden = book.add_sheet('Rahasia')
    hidden.write(0, 0, 'tidak dibaca')
    hidden.visibility = 1
    book.save(os.path.join(OUT, 'jenis-sel.xls'))


def scan_sheet():
    """A workbook whose sheet "Scan" has the header NIK, TANGGAL, NAMA and
    one good row."""
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Scan')
    for c, title in enumerate(['NIK', 'TANGGAL', 'NAMA']):
        sheet.write(0, c, title)
    sheet.write(1, 0, '123')
    sheet.write(1, 1, datetime.datetime(2024, 3, 5, 7, 2, 0), DATETIME)
    sheet.write(1, 2, 'Budi')
    return book, sheet


def scan_file():
    """An attendance file as the import reads it: NIK, date-time and name,
    with one row whose second column is empty (dropped by the import)."""
    book, sheet = scan_sheet()
    sheet.write(2, 0, '456')
    sheet.write(2, 2, 'Tanpa Waktu')
    sheet.write(3, 0, 1002)
    sheet.write(3, 1, datetime.datetime(2024, 3, 6, 16, 30, 15), DATETIME)
    sheet.write(3, 2, 'Ani')
    book.save(os.path.join(OUT, 'scan.xls'))


def bad_cells():
    """An attendance file whose rows the import must refuse, one fault per
    row after a good one: an error cell as NIK, date cells 0 and -5, a date
    without time, a date-time with trailing text, years 1 and 9999, and an
    error cell (#NUM!) as date-time."""
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Scan')
    for c, title in enumerate(['NIK', 'TANGGAL', 'NAMA']):
        sheet.write(0, c, title)
    rows = [
        ('123', datetime.datetime(2024, 3, 5, 7, 2, 0), 'Baik'),
        (None, datetime.datetime(2024, 3, 5, 7, 3, 0), 'Sel Salah'),
        ('124', 0, 'Nol'),
        ('125', -5, 'Minus'),
        ('126', datetime.date(2024, 3, 5), 'Tanpa Jam'),
        ('127', '05/03/2024 07:02:00 lembur', 'Ekor'),
        ('128', '01/01/0001 07:00:00', 'Tahun Satu'),
        ('129', '31/12/9999 07:00:00', 'Tahun Jauh'),
        ('130', None, 'Tanggal Salah'),
    ]
    for r, (nik, when, name) in enumerate(rows, start=1):
        if nik is None:
            sheet.row(r).set_cell_error(0, '#REF!')
        else:
            sheet.write(r, 0, nik)
        if when is None:
            sheet.row(r).set_cell_error(1, '#NUM!')
        elif isinstance(when, datetime.datetime) or isinstance(when, int):
            sheet.write(r, 1, when, DATETIME)
        elif isinstance(when, datetime.date):
            sheet.write(r, 1, when, DATE)
        else:
            sheet.write(r, 1, when)
        sheet.write(r, 2, name)
    book.save(os.path.join(OUT, 'sel-salah.xls'))


def formula_without_value():
    """An attendance file whose date-time cells of rows 3 and 4 are formulas
    saved without their result (as programs that do not calculate write
    them): the file holds no value for them."""
    book, sheet = scan_sheet()
    sheet.write(2, 0, '456')
    sheet.write(2, 1, xlwt.Formula('B2+1'), DATETIME)
    sheet.write(2, 2, 'Siti')
    sheet.write(3, 0, '789')
    sheet.write(3, 1, xlwt.Formula('B2+2'), DATETIME)
    sheet.write(3, 2, 'Ani')
    book.save(os.path.join(OUT, 'rumus-tanpa-nilai.xls'))


def formula_with_results():
    """An attendance file whose date-time cells, the first data row's among
    them, are formulas saved with their results, as a spreadsheet program
    saves them (xlwt writes none: the results are put into the formula
    records afterwards)."""
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Scan')
    for c, title in enumerate(['NIK', 'TANGGAL', 'TGL', 'JAM', 'NAMA']):
        sheet.write(0, c, title)
    rows = [('123', datetime.datetime(2024, 3, 5, 7, 2, 0), 'Budi'),
            ('456', datetime.datetime(2024, 3, 5, 8, 0, 0), 'Siti')]
    results = {}
    for r, (nik, when, name) in enumerate(rows, start=1):
        sheet.write(r, 0, nik)
        sheet.write(r, 1, xlwt.Formula('C%d+D%d' % (r + 1, r + 1)), DATETIME)
        sheet.write(r, 2, datetime.date(when.year, when.month, when.day), DATE)
        sheet.write(r, 3, when.time(), TIME)
        sheet.write(r, 4, name)
        serial = (when - datetime.datetime(1899, 12, 30)).total_seconds() / 86400
        results[(r, 1)] = serial
    stream = bytearray(book.get_biff_data())
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from('<HH', stream, at)
        if kind == 0x0006:  # FORMULA: row, column, format, then the 8-byte result
            row, col = struct.unpack_from('<HH', stream, at + 4)
            struct.pack_into('<d', stream, at + 10, results[(row, col)])
        at += 4 + length
    xlwt.CompoundDoc.XlsDoc().save(os.path.join(OUT, 'rumus-dengan-nilai.xls'), bytes(stream))


def small_compound_file(path, streams):
    """Writes a compound document (version 3, 512-byte sectors) whose
    streams, given as (name, bytes) pairs, are each smaller than the
    4096-byte cutoff and therefore live in the root's mini stream one after
    the other, as in small workbooks saved by spreadsheet programs (which
    put their two property streams before the workbook). xlwt pads every
    workbook to 4096 bytes, so it never writes one."""
    end, free, fat_sector, nostream = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
    mini, starts = b'', []
    for _, data in streams:
        assert len(data) < 0x1000
        starts.append(len(mini) // 64)
        mini += data + b'\x00' * (-len(data) % 64)
    mini_sectors = len(mini) // 64
    data = mini + b'\x00' * (-len(mini) % 512)
    data_sectors = len(data) // 512
    # Sector 0: allocation table; 1: directory; 2: mini allocation table;
    # 3 onwards: the mini stream.
    fat = [fat_sector, end, end] + [3 + i + 1 for i in range(data_sectors - 1)] + [end]
    fat += [free] * (128 - len(fat))
    minifat = []
    for i, (_, stream) in enumerate(streams):
        count = (len(stream) + 63) // 64
        minifat += [starts[i] + k + 1 for k in range(count - 1)] + [end]
    minifat += [free] * (128 - len(minifat))

    def entry(name, kind, left, right, child, start, size):
        raw = name.encode('utf-16-le') + b'\x00\x00' if name else b''
        return (raw.ljust(64, b'\x00') + struct.pack('<HBB', len(raw), kind, 1)
                + struct.pack('<III', left, right, child) + b'\x00' * 16 + struct.pack('<I', 0)
                + b'\x00' * 16 + struct.pack('<III', start, size, 0))
    # Entry 1 onwards, one per stream: a chain to the right, in the order of
    # the names (shorter names first), which is a valid tree of siblings.
    order = sorted(range(len(streams)), key=lambda i: (len(streams[i][0]), streams[i][0].upper()))
    directory = entry('Root Entry', 5, nostream, nostream, 1 + order[0], 3, len(mini))
    for i, (name, stream) in enumerate(streams):
        at = order.index(i)
        right = 1 + order[at + 1] if at + 1 < len(order) else nostream
        directory += entry(name, 2, nostream, right, nostream, starts[i], len(stream))
    directory += entry('', 0, nostream, nostream, nostream, end, 0) * (-(len(streams) + 1) % 4)
    assert len(directory) == 512
    header = (b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\x00' * 16
              + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + b'\x00' * 6
              + struct.pack('<IIIIIIIII', 0, 1, 1, 0, 0x1000, 2, 1, end, 0)
              + struct.pack('<I', 0) + struct.pack('<I', free) * 108)
    assert len(header) == 512
    with open(path, 'wb') as f:
        f.write(header + struct.pack('<128I', *fat) + directory + struct.pack('<128I', *minifat) + data)


def small_scan_file():
    """The scan file's first two rows in a workbook of a few kilobytes,
    whose workbook stream is in the mini stream."""
    book, _ = scan_sheet()
    small_compound_file(os.path.join(OUT, 'scan-kecil.xls'),
                        [('\x05SummaryInformation', bytes(200)), ('\x05DocumentSummaryInformation', bytes(244)),
                         ('Workbook', book.get_biff_data())])


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    cell_kinds()
    scan_file()
    bad_cells()
    formula_without_value()
    formula_with_results()
    small_scan_file()
