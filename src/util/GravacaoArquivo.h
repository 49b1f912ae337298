#pragma once
// Whole-file writes that never leave half a file: the content goes to a temporary file in the same
// folder, which then replaces the old file in one rename.

#include <QByteArrayView>
#include <QString>

// Empty on success; otherwise the reason, naming the file.
QString GravaArquivoAtomico(const QString &caminho, QByteArrayView conteudo);
