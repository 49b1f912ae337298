#include "LeitorPacoteXml.h"

#include "ValoresPacote.h"
#include "VarredorXml.h"

#include <QHash>

#include <algorithm>

namespace {

bool mesmoNome(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where the packet's text has Base64 runs taken out (see DecodificacaoAntecipada), the reader
// reads it as it is and puts the runs back into each value it reads. A run must sit inside a value
// the reader reads; any other place, like a malformed packet, is left to a second reading of the
// text restored whole, so that the result and every message are those of the whole text.
class LeitorPacote
{
public:
    LeitorPacote(QByteArrayView pacote, QList<TrechoBase64> &trechos)
        : m_varredor(pacote)
        , m_trechos(trechos)
        , m_trechoLido(trechos.size(), false)
    {
    }

    // False when the packet is malformed, or when a run sits where the text must be read whole.
    bool le(Tabela *tabela, QString *erro);

private:
    // Where an element stands in the packet; Outro is anything the dataset ignores.
    enum class Lugar { Pacote, Metadados, Campos, Campo, Linhas, Linha, Outro };
    struct Nivel
    {
        QByteArrayView nome;
        Lugar lugar;
    };

    bool abre(const VarredorXml::Marca &marca);
    bool fecha(const VarredorXml::Marca &marca);
    bool leCampo(const VarredorXml::Marca &marca);
    bool leLinha(const VarredorXml::Marca &marca);
    bool falha(const QString &motivo);
    QString atributo(const VarredorXml::Marca &marca, QByteArrayView nome, bool *presente = nullptr);
    bool temTrecho(QByteArrayView valor) const;
    // The raw bytes of a value with the runs inside it put back (and marked as read).
    QByteArray valorBruto(QByteArrayView valor);
    QString textoDoValor(QByteArrayView valor)
    {
        return temTrecho(valor) ? m_varredor.texto(valorBruto(valor)) : m_varredor.texto(valor);
    }
    // The run that sits at the very start of the value, when it is the only one in it; -1 otherwise.
    qsizetype trechoNoInicio(QByteArrayView valor) const;
    bool leBlob(QByteArrayView valor, int coluna, QVariant *destino);

    // A Blob whose first groups are a run: decoded in full once the whole packet has been read.
    struct BlobAntecipado
    {
        qsizetype linha;
        int coluna;
        qsizetype trecho;
        QByteArrayView resto;
    };

    VarredorXml m_varredor;
    QList<TrechoBase64> &m_trechos;
    QList<bool> m_trechoLido;
    QList<BlobAntecipado> m_antecipados;
    QList<Nivel> m_niveis;
    bool m_fimDoPacote = false;
    bool m_temMetadados = false;
    bool m_temCampos = false;
    Tabela m_tabela;
    QHash<QString, int> m_colunaDoAtributo; // attrname, case-folded → column
    QString m_erro;
};

bool LeitorPacote::falha(const QString &motivo)
{
    m_erro = motivo;
    return false;
}

QString LeitorPacote::atributo(const VarredorXml::Marca &marca, QByteArrayView nome, bool *presente)
{
    for (const VarredorXml::Atributo &a : marca.atributos) {
        if (mesmoNome(a.nome, nome)) {
            if (presente)
                *presente = true;
            return textoDoValor(a.valor);
        }
    }
    if (presente)
        *presente = false;
    return {};
}

// A run sits in a value when it was taken out anywhere from the value's first character to its end.
bool LeitorPacote::temTrecho(QByteArrayView valor) const
{
    return std::any_of(m_trechos.begin(), m_trechos.end(), [valor](const TrechoBase64 &t) {
        return t.posicao >= valor.data() && t.posicao <= valor.data() + valor.size();
    });
}

QByteArray LeitorPacote::valorBruto(QByteArrayView valor)
{
    QByteArray bruto;
    const char *desde = valor.data();
    const char *fim = valor.data() + valor.size();
    for (qsizetype i = 0; i < m_trechos.size(); ++i) {
        const char *posicao = m_trechos[i].posicao;
        if (posicao < desde || posicao > fim)
            continue;
        bruto += QByteArrayView(desde, posicao - desde);
        bruto += m_trechos[i].bytes.toBase64();
        desde = posicao;
        m_trechoLido[i] = true;
    }
    bruto += QByteArrayView(desde, fim - desde);
    return bruto;
}

qsizetype LeitorPacote::trechoNoInicio(QByteArrayView valor) const
{
    qsizetype achado = -1;
    for (qsizetype i = 0; i < m_trechos.size(); ++i) {
        const char *posicao = m_trechos[i].posicao;
        if (posicao < valor.data() || posicao > valor.data() + valor.size())
            continue;
        if (posicao != valor.data() || achado >= 0)
            return -1;
        achado = i;
    }
    return achado;
}

bool LeitorPacote::le(Tabela *tabela, QString *erro)
{
    VarredorXml::Marca marca;
    while (!m_fimDoPacote && m_varredor.proxima(&marca)) {
        if (!(marca.fechamento ? fecha(marca) : abre(marca))) {
            *erro = m_erro;
            return false;
        }
    }
    if (!m_fimDoPacote) {
        if (!m_varredor.erro().isEmpty())
            *erro = m_varredor.erro();
        else if (m_niveis.isEmpty())
            *erro = QStringLiteral("não há DATAPACKET no pacote");
        else
            *erro = QStringLiteral("pacote incompleto: falta </%1>").arg(QString::fromLatin1(m_niveis.last().nome));
        return false;
    }
    if (!m_temMetadados || !m_temCampos) {
        *erro = m_temMetadados ? QStringLiteral("pacote sem FIELDS") : QStringLiteral("pacote sem METADATA");
        return false;
    }
    if (m_trechoLido.contains(false))
        return false;
    // Every run sits in a value read: the Blobs that begin with one are decoded now, which the
    // reading has made sure cannot fail.
    for (const BlobAntecipado &blob : std::as_const(m_antecipados)) {
        if (blob.linha >= 0)
            LeBlobContinuado(m_trechos[blob.trecho].bytes, blob.resto, &m_tabela.linhas[blob.linha][blob.coluna]);
    }
    *tabela = std::move(m_tabela);
    return true;
}

bool LeitorPacote::abre(const VarredorXml::Marca &marca)
{
    const Lugar acima = m_niveis.isEmpty() ? Lugar::Outro : m_niveis.last().lugar;
    Lugar lugar = Lugar::Outro;
    if (m_niveis.isEmpty()) {
        if (!mesmoNome(marca.nome, "DATAPACKET"))
            return falha(QStringLiteral("o pacote começa por <%1> em vez de <DATAPACKET>")
                             .arg(QString::fromLatin1(marca.nome)));
        lugar = Lugar::Pacote;
    } else if (acima == Lugar::Pacote && mesmoNome(marca.nome, "METADATA")) {
        lugar = Lugar::Metadados;
        m_temMetadados = true;
    } else if (acima == Lugar::Metadados && mesmoNome(marca.nome, "FIELDS")) {
        if (m_temCampos)
            return falha(QStringLiteral("FIELDS repetido"));
        lugar = Lugar::Campos;
        m_temCampos = true;
    } else if (acima == Lugar::Campos && mesmoNome(marca.nome, "FIELD")) {
        lugar = Lugar::Campo;
        if (!leCampo(marca))
            return false;
    } else if (acima == Lugar::Pacote && mesmoNome(marca.nome, "ROWDATA")) {
        if (!m_temCampos)
            return falha(QStringLiteral("ROWDATA antes de FIELDS"));
        lugar = Lugar::Linhas;
    } else if (acima == Lugar::Linhas && mesmoNome(marca.nome, "ROW")) {
        lugar = Lugar::Linha;
        if (!leLinha(marca))
            return false;
    }
    if (!marca.vazia)
        m_niveis.append({marca.nome, lugar});
    else if (lugar == Lugar::Pacote)
        m_fimDoPacote = true;
    return true;
}

bool LeitorPacote::fecha(const VarredorXml::Marca &marca)
{
    if (m_niveis.isEmpty() || !mesmoNome(m_niveis.last().nome, marca.nome)) {
        const QString esperado = m_niveis.isEmpty() ? QStringLiteral("nenhuma")
                                                    : u'<' + QString::fromLatin1(m_niveis.last().nome) + u'>';
        return falha(QStringLiteral("</%1> não fecha %2").arg(QString::fromLatin1(marca.nome), esperado));
    }
    m_niveis.removeLast();
    m_fimDoPacote = m_niveis.isEmpty();
    return true;
}

bool LeitorPacote::leCampo(const VarredorXml::Marca &marca)
{
    bool temTipo = false;
    const QString fieldtype = atributo(marca, "fieldtype", &temTipo);
    const QString attrname = atributo(marca, "attrname");
    if (attrname.isEmpty())
        return falha(QStringLiteral("FIELD sem attrname"));
    if (!temTipo)
        return falha(QStringLiteral("o campo %1 não tem fieldtype").arg(attrname));
    const std::optional<TipoCampo> tipo = TipoDoPacote(fieldtype, atributo(marca, "SUBTYPE"));
    if (!tipo)
        return true;

    Campo campo;
    campo.nome = atributo(marca, "fieldname");
    if (campo.nome.isEmpty())
        campo.nome = attrname;
    campo.tipo = *tipo;
    // Only texts and decimals have sizes; a missing or unreadable one counts as none.
    constexpr int kMaximoDecimais = 63;
    if (campo.tipo == TipoCampo::Texto || campo.tipo == TipoCampo::Decimal)
        campo.largura = std::max(0, atributo(marca, "WIDTH").toInt());
    if (campo.tipo == TipoCampo::Decimal)
        campo.decimais = std::clamp(atributo(marca, "DECIMALS").toInt(), 0, kMaximoDecimais);

    const QString chave = attrname.toCaseFolded();
    if (m_colunaDoAtributo.contains(chave) || m_tabela.indiceCampo(campo.nome) >= 0)
        return falha(QStringLiteral("campo %1 repetido").arg(campo.nome));
    m_colunaDoAtributo.insert(chave, int(m_tabela.campos.size()));
    m_tabela.campos.append(campo);
    return true;
}

bool LeitorPacote::leLinha(const VarredorXml::Marca &marca)
{
    QVariantList linha(m_tabela.campos.size());
    int estado = 0;
    const qsizetype antecipadosAntes = m_antecipados.size();
    for (const VarredorXml::Atributo &a : marca.atributos) {
        const QString nome = m_varredor.texto(a.nome);
        if (nome.compare(u"RowState", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            estado = textoDoValor(a.valor).trimmed().toInt(&ok);
            if (!ok)
                return falha(QStringLiteral("RowState inválido na linha %1").arg(m_tabela.linhas.size() + 1));
            continue;
        }
        const int coluna = m_colunaDoAtributo.value(nome.toCaseFolded(), -1);
        if (coluna < 0)
            continue;
        const TipoCampo tipo = m_tabela.campos[coluna].tipo;
        if (tipo == TipoCampo::Blob && !a.valor.contains('&')) {
            if (!leBlob(a.valor, coluna, &linha[coluna]))
                return falha(QStringLiteral("valor inválido no campo %1: Base64 malformado").arg(m_tabela.campos[coluna].nome));
            continue;
        }
        const QString texto = textoDoValor(a.valor);
        if (!LeValor(tipo, texto, &linha[coluna])) {
            constexpr int kTrechoMostrado = 40;
            return falha(QStringLiteral("valor inválido no campo %1: \"%2\"")
                             .arg(m_tabela.campos[coluna].nome, texto.left(kTrechoMostrado)));
        }
    }
    constexpr int kOriginalOuApagada = 3;
    const bool corrente = (estado & kOriginalOuApagada) == 0;
    for (qsizetype i = antecipadosAntes; i < m_antecipados.size(); ++i)
        m_antecipados[i].linha = corrente ? m_tabela.linhas.size() : -1;
    if (corrente)
        m_tabela.linhas.append(std::move(linha));
    return true;
}

// A Blob that begins with a run is only checked here: its remaining characters are all of the
// alphabet before their last group, and that last group decodes. The run's bytes are taken once
// the packet has been read whole.
bool LeitorPacote::leBlob(QByteArrayView valor, int coluna, QVariant *destino)
{
    // The compactor leaves a value's last whole group in the text.
    const qsizetype trecho = valor.size() >= 4 ? trechoNoInicio(valor) : -1;
    if (trecho >= 0) {
        QByteArray ensaio;
        if (LeBlobContinuado(ensaio, valor, destino)) {
            *destino = QVariant();
            m_trechoLido[trecho] = true;
            m_antecipados.append({-1, coluna, trecho, valor});
            return true;
        }
    }
    return temTrecho(valor) ? LeBlob(valorBruto(valor), destino) : LeBlob(valor, destino);
}

} // namespace} // namespace

// The packet with its runs put back, for the second reading.
QByteArray restaurado(QByteArrayView pacote, const QList<TrechoBase64> &trechos)
{
    QByteArray texto;
    const char *desde = pacote.data();
    for (const TrechoBase64 &trecho : trechos) {
        texto += QByteArrayView(desde, trecho.posicao - desde);
        texto += trecho.bytes.toBase64();
        desde = trecho.posicao;
    }
    texto += QByteArrayView(desde, pacote.data() + pacote.size() - desde);
    return texto;
}

bool LePacoteXml(QByteArrayView pacote, Tabela *tabela, QString *erro, QList<TrechoBase64> trechos)
{
    // Runs outside the packet's bytes are not the packet's.
    trechos.removeIf([pacote](const TrechoBase64 &t) {
        return t.posicao < pacote.data() || t.posicao > pacote.data() + pacote.size();
    });
    if (LeitorPacote(pacote, trechos).le(tabela, erro))
        return true;
    if (trechos.isEmpty())
        return false;
    QList<TrechoBase64> nenhum;
    return LeitorPacote(restaurado(pacote, trechos), nenhum).le(tabela, erro);
}
