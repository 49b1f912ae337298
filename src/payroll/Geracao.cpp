/*
 * Carries out the steps the generators share. Each request goes through the link's Transmite with
 * kTentativas and kTempoResposta; any reply other than "OK" becomes a stop carrying that reply,
 * and the rows, received in the link's Consulta, are copied into the dataset the caller names.
 * Amounts too wide for a field, raised while rows are written, become a stop naming whose row it
 * was.
 */
#include "Geracao.h"

namespace {

constexpr int kTentativas = 2;
constexpr int kTempoResposta = 90000;

// Who the row being written is for: its registration, or its CPF when it has none.
QString QuemDaLinha(const ConjuntoDados &dados)
{
    // The registration is preferred over the CPF; with neither column the message names nobody.
    if (dados.indiceCampo(u"MATRICULA") >= 0)
        return QStringLiteral(" da matrícula ") + dados.texto(u"MATRICULA");
    if (dados.indiceCampo(u"CPF") >= 0)
        return QStringLiteral(" do CPF ") + dados.texto(u"CPF");
    return {};
}

} // namespace

Parada ErroNaGeracao(const QString &texto)
{
    return {Aviso{QStringLiteral("Erro na geração:") + texto, kTituloFolha, IconeAviso::Erro}};
}

Parada ErroValorNaoCabe(const ValorNaoCabe &erro, const QString &quem)
{
    // E.g. value 1234567, width 6 and whose " da matrícula 000123" give "Erro na geração: o valor
    // 1234567 da matrícula 000123 não cabe nas 6 posições do campo".
    return ErroNaGeracao(QStringLiteral(" o valor %1%2 não cabe nas %3 posições do campo").arg(erro.valor, quem).arg(erro.largura));
}

int NumeroFirma(const QString &firma)
{
    bool ok = false;
    const int numero = firma.toInt(&ok);
    if (!ok)
        throw Parada{Aviso{QStringLiteral("'%1' não é um código de empresa válido").arg(firma), kTituloFolha, IconeAviso::Erro}};
    return numero;
}

Geracao::Geracao(TT &link, const PedidoFolha &pedido)
    : T(link)
    , m_pedido(pedido)
{
}

QString Geracao::configuracao(int layout, const QString &lista, QStringView coluna, ConjuntoDados &destino)
{
    // lista is joined straight to FROM, so it must end with a space, as every caller's does.
    consulta(lista + QStringLiteral("FROM LAYOUT_AX A WHERE A.C_LAYOUT=") + QString::number(layout)
                 + QStringLiteral(" AND A.C_FIRMA=") + F(),
             destino);
    const QString valor = destino.texto(coluna);
    if (valor.isEmpty())
        throw ErroNaGeracao(QStringLiteral(" A configuração do Layout esta incompleta"));
    return valor;
}

ConjuntoDados &Geracao::consulta(const QString &sql, ConjuntoDados &destino)
{
    // destino is closed before the request, so a dataset that a Registro still reads must not be
    // passed as the destination of a later request.
    destino.fecha();
    const QString resultado = T.Transmite(kTentativas, sql, kTempoResposta);
    if (resultado != u"OK")
        throw ErroNaGeracao(resultado);
    if (&destino != &T.Consulta)
        destino.copiaDe(T.Consulta);
    return destino;
}

void Geracao::exigeLinhas(ConjuntoDados &dados, QStringView chave) const
{
    dados.primeiro();
    if (dados.texto(chave).isEmpty())
        throw Parada{Aviso{QStringLiteral("Fechamento não encontrado"), kTituloFolha, IconeAviso::Informacao}};
}

void Geracao::escrevendo(const ConjuntoDados &dados, const std::function<void()> &corpo) const
{
    try {
        corpo();
    } catch (const ValorNaoCabe &e) {
        // Turned into a Parada here, so GeraArquivo's own ValorNaoCabe branch only sees widths
        // that overflow outside this wrapper, such as in a trailer.
        throw ErroValorNaoCabe(e, QuemDaLinha(dados));
    }
}

void Geracao::escreveArquivo(const QString &nome, ConjuntoDados &dados, const LinhaDe &linha,
                             const LinhaDe &cabecalho, const std::function<QString()> &rodape) const
{
    ArquivoTexto arquivo(caminho(nome));
    const Registro registro(dados);
    dados.primeiro();
    escrevendo(dados, [&] {
        if (cabecalho)
            arquivo.escreve(cabecalho(registro));
        for (; !dados.fim(); dados.proximo())
            arquivo.escreve(linha(registro));
    });
    if (rodape)
        arquivo.escreve(rodape());
    arquivo.fecha();
}

void Geracao::gera(const ArquivoPorLinha &a)
{
    ConjuntoDados &dados = consulta(a.pedido, a.destino ? *a.destino : nova);
    exigeLinhas(dados, a.chave);
    escreveArquivo(a.arquivo, dados, a.linha, a.cabecalho, a.rodape);
}
