#!/usr/bin/python3
"""Writes the small .xls (BIFF8) files the import tests read, into
tests/fixtures/sheet. Run once by hand with Debian's python3-xlwt; the files
are committed, so neither the tests nor the build need xlwt.

    /usr/bin/python3 tools/make-xls-fixtures.py
"""
import datetime
import os

import xlwt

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


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    cell_kinds()
    scan_file()
    bad_cells()
    formula_without_value()
