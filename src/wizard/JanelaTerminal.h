#pragma once
// The link's window and the wizard's screen for command-line tools: every message box becomes one
// line on standard error ("caption: text"); status texts and progress are not shown.

#include "ConjuntoDados.h"
#include "JanelaLink.h"
#include "TelaAssistente.h"

#include <QTextStream>

class JanelaTerminal : public JanelaLink, public TelaAssistente
{
public:
    void mostraAviso(const Aviso &aviso) override;

    void defineStatus(int, const QString &) override {}
    void defineProgresso(int, int) override {}
    void conectou() override {}
    void desconectou() override {}
    void CarregaConfiguracao() override {}
    void RecebeMensagem() override {}
    void executaOculto(const QString &programa) override;
    void encerraAplicacao() override;

    void camposMudaram() override {}
    void focaCodigo() override {}
};

// The current row of a record as the tools print it: one CAMPO=valor line per field, names in
// upper case, in packet order.
void EscreveRegistro(const ConjuntoDados &registro, QTextStream &saida);
