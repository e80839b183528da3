#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

/// The pictures of the program's buttons, ribbon and status bar, drawn with
/// QPainter as simple flat symbols so that they stay sharp at 16 and 32 pixels
/// and need no picture files.
enum class NIcon {
    Close, Add, Edit, Delete, Refresh, Filter, Print, Save, Ok, Cancel, Export, Search, Layout,
    First, Prior, Next, Last, Calendar, User, Folder, Sheet, Import, Lock, Info, Key,
    Login, Logout, Users, Gear, Database, Exit, Building, Badge, Clock, Attendance, Leave,
    Device, Holiday, Schedule, Scan, Report, Money, Salary, Plus, Minus, Shift, Period,
    Payroll, Finger, FileImport, Connection
};

QImage DrawIcon(NIcon icon, QSize size, QColor color);
