#pragma once
// What the main window asks of the desktop: message boxes, the Yes/No question and the default
// beep. PlataformaSistema shows real dialogs; tests record.

#include "Aviso.h"

#include <QWidget>

class Plataforma
{
public:
    virtual ~Plataforma() = default;

    // A modal message box; a null caption shows the platform's default one.
    virtual void mostraAviso(const Aviso &aviso, QWidget *dono) = 0;
    // A modal Yes/No question; true for Yes.
    virtual bool perguntaSimNao(const Aviso &aviso, QWidget *dono) = 0;
    virtual void bipePadrao() = 0;
};

class PlataformaSistema : public Plataforma
{
public:
    void mostraAviso(const Aviso &aviso, QWidget *dono) override;
    bool perguntaSimNao(const Aviso &aviso, QWidget *dono) override;
    void bipePadrao() override;
};
