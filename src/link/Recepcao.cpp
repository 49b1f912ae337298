// The receiver of TT: gathers reply bytes by their 15-character length header, deciphering each
// reply's body as it arrives, and hands every complete reply to Processar, in order, keeping an
// incomplete remainder for the next read.

#include "Transmissao.h"

#include "Log.h"

namespace {

bool ehBrancoOuControle(char c) { return quint8(c) <= ' '; }

// A proxy's own answer: "HTTP/1.0 200 Connection established" alone, or "HTTP/1.0 407 ...".
enum class RespostaProxy { Nenhuma, ConexaoEstabelecida, AutenticacaoExigida };

RespostaProxy respostaProxy(const QByteArray &pedaco)
{
    qsizetype inicio = 0;
    qsizetype fim = pedaco.size();
    while (inicio < fim && ehBrancoOuControle(pedaco[inicio]))
        ++inicio;
    while (fim > inicio && ehBrancoOuControle(pedaco[fim - 1]))
        --fim;
    const QByteArrayView texto = QByteArrayView(pedaco).sliced(inicio, fim - inicio);
    if (texto.compare("HTTP/1.0 200 Connection established", Qt::CaseInsensitive) == 0)
        return RespostaProxy::ConexaoEstabelecida;
    if (texto.size() >= 12 && texto.first(12).compare("HTTP/1.0 407", Qt::CaseInsensitive) == 0)
        return RespostaProxy::AutenticacaoExigida;
    return RespostaProxy::Nenhuma;
}

} // namespace

void TT::SClienteVelhoRead()
{
    if (SClienteVelho.bytesAvailable() > 0)
        recebePedaco(SClienteVelho.readAll());
}

void TT::recebePedaco(const QByteArray &pedaco)
{
    TMResposta.stop();
    sessao.UltimoErro.clear();
    if (TConectar.isActive())
        TConectar.start();
    TMResposta.start();

    switch (respostaProxy(pedaco)) {
    case RespostaProxy::ConexaoEstabelecida:
        return;
    case RespostaProxy::AutenticacaoExigida:
        m_janela.mostraAviso({QStringLiteral("O Proxy exige uma autenticação"), QStringLiteral("Orbita"), IconeAviso::Atencao});
        return;
    case RespostaProxy::Nenhuma:
        break;
    }

    if (TConectar.isActive())
        TConectar.start();
    m_bufferRecepcao.acrescenta(pedaco);
    entregaRespostasCompletas();
    emit estadoMudou();
}

void TT::entregaRespostasCompletas()
{
    // Every reply is measured by its own header, so several replies in one read, or a reply
    // followed by the start of the next, are handed over one by one. A reply is deciphered under
    // the key in force when it reaches the front: only the reply that sets the session key changes
    // it, and it is handled before the next reply reaches the front; a disconnect or socket error,
    // which clear the key, empty the receiver too.
    while (m_bufferRecepcao.temCabecalho()) {
        const qint64 anunciado = m_bufferRecepcao.anunciado();
        if (anunciado < 0) {
            erroTransmissao();
            return;
        }
        m_bufferRecepcao.decifraCorpo(chaveResposta(), ChaveRastreio);
        const qsizetype recebidos = m_bufferRecepcao.recebidos();
        mostraProgressoRecepcao(int(qMin<qint64>(recebidos, anunciado)), int(anunciado));
        if (!m_bufferRecepcao.completa()) {
            Rastreia(QStringLiteral("Tm:") + QString::number(anunciado));
            Rastreia(QStringLiteral("Sair: Tam:") + QString::number(recebidos));
            return;
        }
        if (ChaveRastreio) {
            const QByteArray bruto = m_bufferRecepcao.bruto();
            if (recebidos > anunciado)
                Rastreia(QStringLiteral("Divide:") + QString::fromLatin1(bruto));
            Rastreia(QStringLiteral("processar:") + QString::fromLatin1(bruto.left(RecepcaoQuadros::kTamanhoCabecalho + anunciado)));
        }
        sessao.TamanhoEsperado = qint32(anunciado);
        // Processar may run nested requests whose read events use the receiver; what is left in it
        // is always the unhandled rest, in order.
        RecepcaoQuadros::Resposta resposta = m_bufferRecepcao.retira();
        Processar(resposta.texto, std::move(resposta.trechos));
    }
}

void TT::mostraProgressoRecepcao(int recebidos, int anunciados)
{
    defineProgresso(recebidos, anunciados);
    m_janela.defineStatus(3, QStringLiteral("Aguarde Recebendo... ") + QString::number(recebidos) + QStringLiteral(" de ")
                                 + QString::number(anunciados) + QStringLiteral(" bytes"));
}

void TT::erroTransmissao()
{
    m_janela.defineStatus(3, QStringLiteral("Erro na transmissão..."));
    m_bufferRecepcao.clear();
    fechaSocket();
    TMResposta.stop();
}
