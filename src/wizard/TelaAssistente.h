#pragma once
// What the wizard's actions need from whoever shows the wizard: the main window (widgets), a
// terminal (command-line tools) or a test.

#include "Aviso.h"

class TelaAssistente
{
public:
    virtual ~TelaAssistente() = default;

    // A modal message box; returns when the user has closed it.
    virtual void mostraAviso(const Aviso &aviso) = 0;
    // The model changed (fields, enabled pages and buttons, current page): show it now.
    virtual void camposMudaram() = 0;
    // Puts the focus into the installation code field.
    virtual void focaCodigo() = 0;
};

// A plain message dialog: OK button only, the application title as caption.
Aviso DialogoSimples(const QString &texto);
