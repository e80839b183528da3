#pragma once

#include <QString>

/// The database scripts the program carries inside itself: the creation of
/// every table, the stored routines (blocks ended by "$$"), the reset of the
/// user, rights, settings and numbering tables, and the two sample-data
/// scripts that follow that reset.
QString mmoSQLCreateDatabase();
QString mmoSQLCreateProcedure();
QString mmoSQLKosongkan();
QString mmoSQLIsiMaster();
QString mmoSQLIsiProses();
