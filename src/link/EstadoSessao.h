#pragma once
// The session state of the server link: one set per link, read and written by its handlers and
// by the wizard. Names as the protocol's documentation has them.

#include <QString>

// Reply state of the link (EstadoResposta).
enum EstadoRespostaLink : quint8 {
    AguardandoResposta = 0,
    TerminalAceito = 1,   // connected and logon sent, or "ST"
    LogonAceito = 2,      // "SL"
    UsuarioAceito = 3,    // "SU"
    TrocaEncerrada = 4,   // exchange finished or link down
    DadosConsulta = 6,    // "SC"
    ErroServidor = 7,     // "SE"
    InformacaoVersao = 8, // "SM"
    AvisoServidor = 9,    // "SI"
    Atualizando = 10,     // "SF" and the update request
};

struct EstadoSessao
{
    quint8 EstadoResposta = AguardandoResposta;
    bool SessaoAutenticada = false;
    bool Conectando = false;
    bool Transmitindo = false;
    bool TesteConexao = false;
    QString NumeroTerminal;
    QString ChaveTerminal;
    QString ChaveSessao;
    QString NomeTerminal;
    QString HostDestino;
    QString PortaDestino;
    QString UsuarioProxy;
    QString SenhaProxy;
    bool HabilitaProxy = false;
    bool AutenticaProxy = false;
    qint32 TamanhoEsperado = 0;
    QString UltimoErro;
    bool RepeteConexao = false;
    qint32 ContadorAtualizacao = 0;
    bool AtualizacaoPedida = false;
    // Company, merchant and entity codes of the logon follow-up queries; nothing fills them.
    QString CodFirma;
    QString CodComercio;
    QString CodEntidade;
    // The link's user name and password; nothing fills them either.
    QString Usuario;
    QString Senha;
};
