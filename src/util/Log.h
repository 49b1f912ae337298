#pragma once
// The activity log "logs.log": one CRLF line per call, "dd/MM/yyyy HH:mm:ss text", appended and
// closed at once so the file is complete after every call. It lives in the program's folder, or in
// the user's application-data folder where the program's folder is not writable.
// A failing write never throws: it is reported once on standard error and the caller goes on.

#include <QString>

// Switch of the trace writer; off unless someone turns it on.
extern bool ChaveRastreio;

void GravaLog(const QString &texto);
// Writes the text only while ChaveRastreio is on.
void Rastreia(const QString &texto);

// The file the log goes to.
QString ArquivoLog();
// Points the log elsewhere (tests, tools); an empty path restores the default.
void DefineArquivoLog(const QString &caminho);
