#pragma once

#include <QString>

/// The program's data module on a fresh test database: creates the database,
/// the global KyDB (clock stopped) and connects it; optionally runs the
/// carried creation and emptying scripts. CloseKyDB deletes KyDB and drops
/// the database.
namespace TestDb {

/// None: an empty database; Tables: the creation script; Full: the creation
/// script and the emptying script (the first user and its rights).
enum class Schema { None, Tables, Full };

void OpenKyDB(const QString &database, Schema schema = Schema::None);
void CloseKyDB(const QString &database);

} // namespace TestDb
