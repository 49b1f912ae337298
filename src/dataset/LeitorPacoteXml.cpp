#include "LeitorPacoteXml.h"

#include "ValoresPacote.h"
#include "VarredorXml.h"

#include <QHash>

namespace {

bool mesmoNome(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

class LeitorPacote
{
public:
    explicit LeitorPacote(QByteArrayView pacote) : m_varredor(pacote) {}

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
    QString atributo(const VarredorXml::Marca &marca, QByteArrayView nome, bool *presente = nullptr) const;

    VarredorXml m_varredor;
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

QString LeitorPacote::atributo(const VarredorXml::Marca &marca, QByteArrayView nome, bool *presente) const
{
    for (const VarredorXml::Atributo &a : marca.atributos) {
        if (mesmoNome(a.nome, nome)) {
            if (presente)
                *presente = true;
            return m_varredor.texto(a.valor);
        }
    }
    if (presente)
        *presente = false;
    return {};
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
    for (const VarredorXml::Atributo &a : marca.atributos) {
        const QString nome = m_varredor.texto(a.nome);
        if (nome.compare(u"RowState", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            estado = m_varredor.texto(a.valor).trimmed().toInt(&ok);
            if (!ok)
                return falha(QStringLiteral("RowState inválido na linha %1").arg(m_tabela.linhas.size() + 1));
            continue;
        }
        const int coluna = m_colunaDoAtributo.value(nome.toCaseFolded(), -1);
        if (coluna < 0)
            continue;
        const TipoCampo tipo = m_tabela.campos[coluna].tipo;
        if (tipo == TipoCampo::Blob && !a.valor.contains('&')) {
            if (!LeBlob(a.valor, &linha[coluna]))
                return falha(QStringLiteral("valor inválido no campo %1: Base64 malformado").arg(m_tabela.campos[coluna].nome));
            continue;
        }
        const QString texto = m_varredor.texto(a.valor);
        if (!LeValor(tipo, texto, &linha[coluna])) {
            constexpr int kTrechoMostrado = 40;
            return falha(QStringLiteral("valor inválido no campo %1: \"%2\"")
                             .arg(m_tabela.campos[coluna].nome, texto.left(kTrechoMostrado)));
        }
    }
    constexpr int kOriginalOuApagada = 3;
    if ((estado & kOriginalOuApagada) == 0)
        m_tabela.linhas.append(std::move(linha));
    return true;
}

} // namespace

bool LePacoteXml(QByteArrayView pacote, Tabela *tabela, QString *erro)
{
    return LeitorPacote(pacote).le(tabela, erro);
}
