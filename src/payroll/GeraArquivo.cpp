/*
 * Runs one export end to end: picks the generator, checks the request, runs the generator inside a
 * Geracao and turns every stop into one message on the link's window, returning true only after
 * the completion message is shown.
 */
#include "GeraArquivo.h"

#include "Geradores.h"

#include <QFileInfo>

namespace {

Aviso Informacao(const QString &texto) { return {texto, kTituloFolha, IconeAviso::Informacao}; }
Aviso Erro(const QString &texto) { return {texto, kTituloFolha, IconeAviso::Erro}; }

// The checks of the output folder and the closing; the message that stops the export, if any.
std::optional<Aviso> FaltaNoPedido(const PedidoFolha &pedido)
{
    if (pedido.VDiretorio.isEmpty())
        return Informacao(QStringLiteral("Selecione o diretório"));
    if (!QFileInfo(CaminhoSaida(pedido.VDiretorio, QString())).isDir())
        return Erro(QStringLiteral("Diretorio inválido"));
    if (pedido.VFechamento.isEmpty())
        return Informacao(QStringLiteral("Selecione um fechamento"));
    return std::nullopt;
}

} // namespace

bool GeraArquivo(TT &T, const PedidoFolha &pedido)
{
    JanelaLink &janela = T.janela();
    try {
        // The generator is picked before the folder checks, so a company code that is not a number
        // stops the export through NumeroFirma's Parada even when no folder is chosen.
        const Gerador gerador = EscolheGerador(pedido.Layout, pedido.VFirma);
        if (!gerador)
            throw Parada{Erro(QStringLiteral("Não encontrei um layout válido de arquivo para sua empresa."))};
        if (const std::optional<Aviso> falta = FaltaNoPedido(pedido))
            throw Parada{falta};
        Geracao geracao(T, pedido);
        gerador(geracao);
    } catch (const Parada &parada) {
        // A Parada with no message, such as Layout23's after a failed spreadsheet, shows nothing
        // here but still returns false.
        if (parada.aviso)
            janela.mostraAviso(*parada.aviso);
        return false;
    } catch (const ValorNaoCabe &e) {
        janela.mostraAviso(*ErroValorNaoCabe(e).aviso);
        return false;
    } catch (const ErroArquivo &e) {
        janela.mostraAviso(Erro(e.texto));
        return false;
    }
    janela.mostraAviso(Informacao(QStringLiteral("Geração concluida.")));
    return true;
}
