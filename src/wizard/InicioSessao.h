#pragma once
// What the main window hands to the session when it is created: the workstation's terminal
// number and key, the hardware text of the logon (nothing fills it), and the program's version.

#include <QString>

struct InicioSessao
{
    QString ChaveTerminal = QStringLiteral("KTRWMZ");
    QString NumeroTerminal = QStringLiteral("4890");
    QString Cn_HD;
};

inline const QString VersaoPrograma = QStringLiteral("2.7");
// The application title, caption of plain message dialogs (spelled as the product has it).
inline const QString TituloAplicacao = QStringLiteral("Assitente");

// The main window's caption: "Assistente " + NomeMarca + " Versão:" + version. A null NomeMarca
// adds nothing, so the caption then has two blanks before "Versão:".
inline QString TituloJanela(const QString &NomeMarca)
{
    return QStringLiteral("Assistente ") + NomeMarca + QStringLiteral(" Versão:") + VersaoPrograma;
}
