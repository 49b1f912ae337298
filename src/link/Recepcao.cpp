// The receiver of TT: gathers reply bytes by their 15-character length header and hands every
// complete reply to Processar, in order, keeping an incomplete remainder for the next read.

#include "Transmissao.h"

#include "Log.h"

#include <limits>

namespace {

constexpr qsizetype kTamanhoCabecalho = 15;

// The announced body length: the digits among the header's 15 characters; -1 beyond 32 bits.
qint64 tamanhoAnunciado(const QByteArray &buffer)
{
    qint64 valor = 0;
    for (qsizetype i = 0; i < kTamanhoCabecalho; ++i) {
        const char c = buffer[i];
        if (c >= '0' && c <= '9') {
            valor = valor * 10 + (c - '0');
            if (valor > std::numeric_limits<qint32>::max())
                return -1;
        }
    }
    return valor;
}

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
    m_bufferRecepcao.append(pedaco);
    entregaRespostasCompletas();
    emit estadoMudou();
}

void TT::entregaRespostasCompletas()
{
    // Every reply is measured by the header at the start of the buffer, so several replies in one
    // read, or a reply followed by the start of the next, are handed over one by one.
    while (m_bufferRecepcao.size() >= kTamanhoCabecalho) {
        const qint64 anunciado = tamanhoAnunciado(m_bufferRecepcao);
        if (anunciado < 0) {
            erroTransmissao();
            return;
        }
        const qsizetype recebidos = m_bufferRecepcao.size() - kTamanhoCabecalho;
        mostraProgressoRecepcao(int(qMin<qint64>(recebidos, anunciado)), int(anunciado));
        if (recebidos == 0 || recebidos < anunciado) {
            Rastreia(QStringLiteral("Tm:") + QString::number(anunciado));
            Rastreia(QStringLiteral("Sair: Tam:") + QString::number(recebidos));
            return;
        }
        const qsizetype tamanhoResposta = kTamanhoCabecalho + anunciado;
        QByteArray resposta;
        if (m_bufferRecepcao.size() == tamanhoResposta) {
            resposta = std::exchange(m_bufferRecepcao, {});
        } else {
            if (ChaveRastreio)
                Rastreia(QStringLiteral("Divide:") + QString::fromLatin1(m_bufferRecepcao));
            resposta = m_bufferRecepcao.first(tamanhoResposta);
            m_bufferRecepcao.remove(0, tamanhoResposta);
        }
        sessao.TamanhoEsperado = qint32(anunciado);
        if (ChaveRastreio)
            Rastreia(QStringLiteral("processar:") + QString::fromLatin1(resposta));
        // Processar may run nested requests whose read events use the buffer; what is left in it
        // is always the unhandled rest, in order.
        Processar(std::move(resposta));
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
