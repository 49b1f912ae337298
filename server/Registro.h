#pragma once
// The server's event log: one line per event on standard error, "yyyy-MM-dd HH:mm:ss.zzz text".
// Safe from any thread.

#include <QString>

void RegistraEvento(const QString &texto);
// Turns the log off (tests that open hundreds of sessions) or back on.
void SilenciaRegistro(bool silencio);
