#include "Protocolo.h"

#include "Cifra.h"
#include "PaginaCodigo.h"
#include "Textos.h"

namespace Protocolo {

namespace {

inline constexpr qsizetype kMenorQuadro = 8; // the frame of the empty text

bool ehDigito(char c) { return c >= '0' && c <= '9'; }

QByteArray Campo8Bits(QStringView texto, QStringView enchimento, bool aDireita, int largura)
{
    return Para8Bits(Preenche(texto, enchimento, aDireita, largura));
}

QByteArray Resposta(QByteArrayView codigo, QByteArrayView conteudo = {})
{
    QByteArray texto;
    texto.reserve(codigo.size() + conteudo.size() + kFim.size());
    texto.append(codigo).append(conteudo).append(kFim);
    return texto;
}

} // namespace

bool PodeSerLogon(QByteArrayView dados)
{
    const qsizetype n = qMin(dados.size(), kMagia.size());
    return dados.first(n) == kMagia.first(n);
}

std::optional<MensagemLogon> LeLogon(QByteArrayView dados)
{
    if (dados.size() < kTamanhoLogon || !dados.startsWith(kMagia))
        return std::nullopt;
    const QByteArrayView campo = dados.sliced(kMagia.size(), kTamanhoCampoTerminal);
    if (!std::all_of(campo.begin(), campo.end(), ehDigito))
        return std::nullopt;
    const qsizetype inicioToken = kMagia.size() + kTamanhoCampoTerminal;
    return MensagemLogon{campo.toByteArray(), dados.sliced(inicioToken, kTamanhoLogon - inicioToken).toByteArray()};
}

QByteArray TextoToken(int terminal)
{
    return "TERMINAL" + Campo8Bits(QString::number(terminal), u" ", false, kLarguraTerminal);
}

qsizetype QuadroCompleto(QStringView chave, QByteArrayView dados, QByteArray *texto)
{
    // Frames have an even length of 8 or more and start with three salt digits, so a frame can
    // end only at the end of the data or where three digits follow.
    for (qsizetype fim = kMenorQuadro; fim <= dados.size(); fim += 2) {
        const bool limite = fim == dados.size()
            || (fim + 3 <= dados.size() && ehDigito(dados[fim]) && ehDigito(dados[fim + 1]) && ehDigito(dados[fim + 2]));
        if (!limite)
            continue;
        QByteArray decifrado = DecifraQuadro(chave, dados.first(fim).toByteArray());
        if (decifrado.endsWith(kFim)) {
            *texto = std::move(decifrado);
            return fim;
        }
    }
    return 0;
}

std::optional<Comando> LeComando(QByteArrayView texto)
{
    static constexpr QByteArrayView kFimComando = " G_V_P";
    constexpr qsizetype kInicioArgumentos = 2 + kLarguraTerminal + kLarguraComando;
    if (!texto.startsWith("TC") || !texto.endsWith(kFimComando) || texto.size() < kInicioArgumentos + kFimComando.size())
        return std::nullopt;
    const QString mensagem = De8Bits(texto.chopped(kFimComando.size()));
    return Comando{mensagem.mid(2, kLarguraTerminal).trimmed(), mensagem.mid(2 + kLarguraTerminal, kLarguraComando).trimmed(),
                   mensagem.mid(kInicioArgumentos)};
}

QString TerminalDaMensagem(QByteArrayView texto)
{
    if (texto.size() < 2 + kLarguraTerminal)
        return {};
    return De8Bits(texto.sliced(2, kLarguraTerminal)).trimmed();
}

QByteArray RespostaChaveSessao(QStringView chave) { return Resposta("ST", Para8Bits(chave)); }

QByteArray RespostaLogonAceito() { return Resposta("SL"); }

QByteArray RespostaUsuarioAceito(QStringView nomeTerminal)
{
    return Resposta("SU", QByteArray(7, ' ') + Campo8Bits(nomeTerminal, u" ", true, 50));
}

QByteArray RespostaVersao(QStringView versao) { return Resposta("SM", ' ' + Campo8Bits(versao, u" ", true, 9)); }

QByteArray RespostaDados(const ConjuntoDados &dados)
{
    return dados.vazio() ? Resposta("SC") : RespostaPacote(dados);
}

QByteArray RespostaPacote(const ConjuntoDados &dados) { return Resposta("SC", dados.xml()); }

QByteArray RespostaAtualizacao(const ConjuntoDados &dados) { return Resposta("SF", dados.xml()); }

QByteArray RespostaErro(Erro codigo, QStringView mensagem)
{
    return Resposta("SE", Campo8Bits(QString::number(int(codigo)), u"0", false, 5) + Para8Bits(mensagem));
}

QByteArray RespostaConcluido() { return Resposta("SI", "00000"); }

QByteArray QuadroResposta(QStringView chave, QByteArrayView texto)
{
    const QByteArray corpo = CifraQuadro(chave, texto);
    return QByteArray::number(corpo.size()).rightJustified(kTamanhoCabecalho, '0') + corpo;
}

} // namespace Protocolo
