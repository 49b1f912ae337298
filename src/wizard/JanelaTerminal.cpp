/*
 * Console form of the link window and the wizard screen. Messages go to standard error, programs
 * start detached and closing ends the Qt event loop.
 */
#include "JanelaTerminal.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

void JanelaTerminal::mostraAviso(const Aviso &aviso)
{
    std::fputs(qPrintable(AvisoEmLinha(aviso) + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

void JanelaTerminal::executaOculto(const QString &programa)
{
    // Detached, so the program is not waited for and keeps running on its own.
    QProcess::startDetached(programa, {});
}

void JanelaTerminal::encerraAplicacao()
{
    QCoreApplication::quit();
}

void EscreveRegistro(const ConjuntoDados &registro, QTextStream &saida)
{
    for (const Campo &campo : registro.campos())
        saida << campo.nome.toUpper() << '=' << registro.texto(campo.nome) << '\n';
}
