#pragma once
// What the server link needs from the main window: the status bar panels, the progress bar,
// modal message boxes, the four notification hooks, starting a program hidden and quitting.
// The GUI implements it with widgets; tests record the calls; command-line tools print.

#include "Aviso.h"

#include <QString>

class JanelaLink
{
public:
    virtual ~JanelaLink() = default;

    // Status bar panel 2 (terminal name), 3 (activity) or 4 (link indicator).
    virtual void defineStatus(int painel, const QString &texto) = 0;
    virtual void defineProgresso(int posicao, int maximo) = 0;
    // A modal message box; returns when the user has closed it.
    virtual void mostraAviso(const Aviso &aviso) = 0;

    virtual void conectou() = 0;
    virtual void desconectou() = 0;
    virtual void CarregaConfiguracao() = 0;
    virtual void RecebeMensagem() = 0;

    // Starts a program with its window hidden, without waiting for it.
    virtual void executaOculto(const QString &programa) = 0;
    // Ends the application (the normal shutdown of the main window).
    virtual void encerraAplicacao() = 0;
};
