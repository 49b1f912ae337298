// The software update of TT: a newer version announced by the server (or an update asked for by
// hand) downloads the update program, saves it as "tolmo.exe" next to the program, starts it
// hidden and ends the application.

#include "Transmissao.h"

#include "GravacaoArquivo.h"
#include "Log.h"
#include "Mensagens.h"
#include "TextoResposta.h"

#include <QFile>

namespace {
const QString kProgramaAtualizacao = QStringLiteral("tolmo.exe");
}

void TT::Atualizar()
{
    sessao.AtualizacaoPedida = true;
    if (sessao.SessaoAutenticada)
        Envia(true, kMensagemVersao.toString());
    else
        m_janela.mostraAviso({QStringLiteral("Você precisa estar conectado para atualizar!"), QStringLiteral("Orbita"),
                              IconeAviso::Atencao});
}

void TT::pedeAtualizacao()
{
    m_janela.defineStatus(3, QStringLiteral("Atualizando Terminal Aguarde..."));
    zeraRecepcao();
    Resposta.clear();
    Rastreia(QStringLiteral("processar:9"));
    sessao.EstadoResposta = Atualizando;
    QFile::remove(caminhoPrograma(kProgramaAtualizacao));
    QFile::remove(caminhoPrograma(QStringLiteral("tolmo")));
    m_janela.defineStatus(3, QStringLiteral("Usando Servidor Principal"));
    Envia(true, MensagemTF(sessao.NumeroTerminal));
    // The version reply stopped the reply timer; it now bounds the wait for the update file.
    TMResposta.start();
}

void TT::trataArquivoAtualizacao(const QByteArray &texto, QList<TrechoBase64> trechos)
{
    Rastreia(QStringLiteral("processar:7"));
    defineProgresso(0, m_progressoMaximo);
    m_janela.defineStatus(3, QStringLiteral("Processando Atualização..."));

    // A damaged packet or an unwritable folder must not start a half-written program. The update
    // is then over: closing the link ends the waits, which no further reply would end.
    QString erro;
    if (!TArquivo.carregaXml(PacoteDe(texto), &erro, std::move(trechos))) {
        GravaLog(QStringLiteral("Pacote de atualização inválido: ") + erro);
        fechaSocket();
        return;
    }
    const QString caminho = caminhoPrograma(kProgramaAtualizacao);
    QFile::remove(caminho);
    if (const QString erroGravacao = GravaArquivoAtomico(caminho, TArquivo.blob(u"Arquivo")); !erroGravacao.isEmpty()) {
        GravaLog(erroGravacao);
        fechaSocket();
        return;
    }
    QFile::setPermissions(caminho, QFile::permissions(caminho) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    m_janela.executaOculto(caminho);
    m_janela.encerraAplicacao();
}
