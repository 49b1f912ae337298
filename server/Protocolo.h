#pragma once
// The wire forms of the terminal protocol, server side: the 71-byte logon message, the client's
// enciphered frames (which carry no length: a frame is complete once its bytes decipher to a text
// ending in "G_V_P"), the client's command messages, and the server's reply texts and frames
// (a 15-digit length header, then the reply enciphered with the frame cipher).
// Reply texts are 8-bit (code page) bytes; a data packet goes in as the dataset writes it.

#include "Cifra.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace Protocolo {

inline constexpr QByteArrayView kMagia = "ZUZU0010slimt";
inline constexpr qsizetype kTamanhoLogon = 71;
inline constexpr qsizetype kTamanhoCampoTerminal = 10;
inline constexpr qsizetype kTamanhoCabecalho = 15;
inline constexpr QByteArrayView kFim = "G_V_P";
inline constexpr int kLarguraTerminal = 11;
inline constexpr int kLarguraComando = 10;

// Error codes of "SE" replies (five digits on the wire).
enum class Erro {
    ComandoRecusado = 1,
    MensagemDesconhecida = 2,
    ProgramaAusente = 3,
    TerminalNaoInstalavel = 4,
    ConsultaRecusada = 5,
    ErroBanco = 6,
    ConsultaGrandeDemais = 7,
    TerminalTrocado = 8,
    BancoIndisponivel = 9,
    TempoEsgotado = 10,
};

struct MensagemLogon
{
    QByteArray campoTerminal; // 10 characters, zero-filled on the left
    QByteArray token;         // CifraQuadro output under the terminal key
};

// Whether `dados` can still be the start of a logon message (its first bytes match the magic).
bool PodeSerLogon(QByteArrayView dados);
// The logon message in the first 71 bytes, or nullopt when they are not one.
std::optional<MensagemLogon> LeLogon(QByteArrayView dados);
// The token text the client enciphers: "TERMINAL" and the number right-aligned in 11.
QByteArray TextoToken(int terminal);

// Finds the end of the client frame at the start of the bytes received. A frame carries no
// length: it is complete once its bytes decipher to a text ending in "G_V_P" where the data ends
// or three digits (the next frame's salt) follow. The scan goes on from where it stopped, and
// each byte is deciphered once, so the work is linear in the bytes received.
class LeitorQuadros
{
public:
    enum class Estado { Incompleto, Completo, Invalido, GrandeDemais };

    explicit LeitorQuadros(qsizetype limite);
    // `dados` starts with the frame; on the next call it holds the same bytes and perhaps more,
    // until the caller takes a complete frame and calls reinicia().
    Estado procura(QStringView chave, QByteArrayView dados);
    qsizetype tamanho() const { return m_fim; } // of the complete frame
    const QByteArray &texto() const;           // of the complete frame
    void reinicia();

private:
    // Whether `dados` are exactly one frame, taken whole.
    bool ehQuadroInteiro(QStringView chave, QByteArrayView dados);

    qsizetype m_limite;
    std::unique_ptr<DecifradorQuadro> m_decifrador;
    QByteArray m_textoInteiro; // the frame's text when it was taken whole
    qsizetype m_fim = 0;
};

// A command message "TC" + terminal(11) + command(10) + arguments + " G_V_P".
struct Comando
{
    QString terminal;   // trimmed
    QString nome;       // trimmed
    QString argumentos; // as sent (fixed-width arguments keep their padding)
};
std::optional<Comando> LeComando(QByteArrayView texto);

// The terminal field of "TT", "TV" and "TF" messages (positions 3 to 13), trimmed; empty when the
// message is shorter.
QString TerminalDaMensagem(QByteArrayView texto);

// Reply texts.
QByteArray RespostaChaveSessao(QStringView chave);           // "ST"
QByteArray RespostaLogonAceito();                            // "SL"
QByteArray RespostaUsuarioAceito(QStringView nomeTerminal);  // "SU", name in positions 10-59
QByteArray RespostaVersao(QStringView versao);               // "SM", version in positions 4-12
QByteArray RespostaSemLinhas();                              // "SC" without a packet: a query without rows
QByteArray RespostaPacote(QByteArrayView pacote);            // "SC" + the packet (XML) of a dataset
QByteArray RespostaAtualizacao(QByteArrayView pacote);       // "SF" + packet
QByteArray RespostaErro(Erro codigo, QStringView mensagem);  // "SE"
QByteArray RespostaConcluido();                              // "SI" without text

// The reply frame of a reply text under `chave`, in the pieces to send one after the other: a
// small frame in one piece, a large one as its header and its enciphered body (not copied
// behind the header).
QList<QByteArray> QuadroResposta(QStringView chave, QByteArrayView texto);

} // namespace Protocolo
