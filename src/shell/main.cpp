// assistente: the installation wizard. Entry order: the application and its title, the main
// window (whose creation sets the session's start values and may restart elevated), the server
// link, then the event loop until the main window closes.

#include "Plataforma.h"
#include "ServicosDoSistema.h"
#include "TFPrincipal.h"
#include "Traducoes.h"
#include "Transmissao.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(TituloAplicacao);
    CarregaTraducoesQt();

    PlataformaSistema plataforma;
    ServicosDoSistema sistema;
    TFPrincipal FPrincipal(plataforma, sistema, QApplication::arguments());
    TT T(FPrincipal, {FPrincipal.inicio().NumeroTerminal, FPrincipal.inicio().ChaveTerminal, {}});
    FPrincipal.usaLink(T);

    if (!FPrincipal.encerrando())
        FPrincipal.show();
    return QApplication::exec();
}
