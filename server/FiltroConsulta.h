#pragma once
// What a client SQL text may name. Firebird 3 lets every user read its system tables (procedure
// sources, users, the database file's path) and call the context functions, which keep state in
// the connection from one request to the next; none of that can be revoked. So the query path
// refuses texts that name a system object (RDB$, MON$, SEC$), save the one-row RDB$DATABASE,
// and with them RDB$GET_CONTEXT and RDB$SET_CONTEXT. Identifiers are read as the database reads
// them: outside string literals and comments, quoted identifiers included.

#include <QString>

#include <optional>

// The refused name, or nullopt when the text names no system object.
std::optional<QString> NomeDeSistema(QStringView sql);
