/*
 * Shows modal message boxes for Aviso values and plays the system beep through Qt. mostra builds
 * the box from the notice's icon, title and text, runs it modally over the owner and returns the
 * pressed button; the notice and yes/no methods differ only in the buttons they offer.
 */
#include "Plataforma.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::Icon iconeQt(IconeAviso icone)
{
    // Nenhum and any value not listed here fall through to NoIcon.
    switch (icone) {
    case IconeAviso::Informacao: return QMessageBox::Information;
    case IconeAviso::Atencao: return QMessageBox::Warning;
    case IconeAviso::Erro: return QMessageBox::Critical;
    case IconeAviso::Pergunta: return QMessageBox::Question;
    case IconeAviso::Nenhum: break;
    }
    return QMessageBox::NoIcon;
}

int mostra(const Aviso &aviso, QMessageBox::StandardButtons botoes, QWidget *dono)
{
    // A null caption leaves the window title to the window system's default.
    QMessageBox caixa(iconeQt(aviso.icone), aviso.titulo, aviso.texto, botoes, dono);
    return caixa.exec();
}

} // namespace

void PlataformaSistema::mostraAviso(const Aviso &aviso, QWidget *dono)
{
    mostra(aviso, QMessageBox::Ok, dono);
}

bool PlataformaSistema::perguntaSimNao(const Aviso &aviso, QWidget *dono)
{
    return mostra(aviso, QMessageBox::Yes | QMessageBox::No, dono) == QMessageBox::Yes;
}

void PlataformaSistema::bipePadrao()
{
    QApplication::beep();
}
