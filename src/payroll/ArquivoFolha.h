#pragma once
// The files a payroll export writes: text in the workstation's code page, lines ended by CR LF,
// written to a temporary name and put in place only when complete, so the payroll system never
// reads half a file.

#include <QSaveFile>
#include <QString>

#include <stdexcept>

// A file or folder that could not be created or written.
class ErroArquivo : public std::runtime_error
{
public:
    explicit ErroArquivo(QString texto);
    QString texto;
};

// The path of a name written under the output folder: the folder text followed by the name, each
// "\" a path separator on every system (names such as "Farmacia\FPARQ07.TXT" or "\REMESSA.TXT").
QString CaminhoSaida(const QString &diretorio, const QString &nome);

// A name from the server used as one folder name: path separators and a bare "." or ".." would
// put the folder elsewhere, so they become "_".
QString NomeDePasta(const QString &nome);

// Creates the folder and its parents; throws ErroArquivo when it cannot.
void CriaPasta(const QString &caminho);

class ArquivoTexto
{
public:
    // Creates or replaces the file (once closed); throws ErroArquivo when it cannot.
    explicit ArquivoTexto(const QString &caminho);
    void escreve(const QString &linha);
    // Puts the complete file in place. A file never closed leaves the old one untouched.
    void fecha();

private:
    [[noreturn]] void falha() const;

    QSaveFile m_arquivo;
};
