#include "PacoteConsulta.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Column types of the Firebird client API, as QSqlField::typeID() reports them.
constexpr int kSqlTexto = 452; // CHAR: the driver pads it to its byte length
constexpr int kBytesPorCaractere = 4; // connections use UTF8
constexpr int kLarguraDecimal = 18;

// The column's name. The driver reads the names as Latin-1 while the connection's character set is
// UTF8, so a name such as "Mês" arrives as its UTF-8 bytes one per character; those are decoded
// again (a name that is not such a byte string is kept).
QString NomeDaColuna(const QSqlField &coluna)
{
    const QString nome = coluna.name();
    if (std::any_of(nome.begin(), nome.end(), [](QChar c) { return c.unicode() > 0xFF; }))
        return nome;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decodificado = utf8(nome.toLatin1());
    return utf8.hasError() ? nome : decodificado;
}

Campo CampoDaColuna(const QSqlField &coluna)
{
    Campo campo{NomeDaColuna(coluna), TipoCampo::Texto};
    switch (coluna.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        campo.tipo = TipoCampo::Inteiro;
        break;
    case QMetaType::Double:
        // NUMERIC and DECIMAL come as doubles with their scale as the precision.
        if (coluna.precision() > 0) {
            campo.tipo = TipoCampo::Decimal;
            campo.largura = kLarguraDecimal;
            campo.decimais = coluna.precision();
        } else {
            campo.tipo = TipoCampo::Real;
        }
        break;
    case QMetaType::Bool:
        campo.tipo = TipoCampo::Logico;
        break;
    case QMetaType::QDate:
        campo.tipo = TipoCampo::Data;
        break;
    case QMetaType::QTime:
        campo.tipo = TipoCampo::Hora;
        break;
    case QMetaType::QDateTime:
        campo.tipo = TipoCampo::DataHora;
        break;
    case QMetaType::QByteArray:
        // Blobs: the driver gives text blobs a non-zero precision (their character set).
        campo.tipo = coluna.precision() > 0 ? TipoCampo::Memo : TipoCampo::Blob;
        break;
    default:
        campo.largura = qMax(1, coluna.length() / kBytesPorCaractere);
        break;
    }
    return campo;
}

QVariant ValorDoCampo(const Campo &campo, const QSqlField &coluna, const QVariant &valor)
{
    if (valor.isNull())
        return {};
    switch (campo.tipo) {
    case TipoCampo::Inteiro:
        return valor.toLongLong();
    case TipoCampo::Memo:
        return QString::fromUtf8(valor.toByteArray());
    case TipoCampo::Texto: {
        QString texto = valor.toString();
        if ((coluna.typeID() & ~1) == kSqlTexto) { // the low bit marks a nullable column
            qsizetype fim = texto.size();
            while (fim > 0 && texto[fim - 1] == u' ')
                --fim;
            texto.truncate(fim);
        }
        return texto;
    }
    default:
        return valor;
    }
}

// About how many bytes a value adds to the packet text: the attribute's name and quotes, and
// the value (Base64 for blobs).
qsizetype BytesNoPacote(const Campo &campo, const QVariant &valor)
{
    const qsizetype atributo = campo.nome.size() + 4;
    switch (campo.tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        return atributo + valor.toString().size();
    case TipoCampo::Blob:
        return atributo + valor.toByteArray().size() * 4 / 3 + 4;
    default:
        return atributo + 24;
    }
}

} // namespace

std::optional<ConjuntoDados> ConjuntoDaConsulta(QSqlQuery &consulta, LimitesConsulta limites, FalhaConsulta *falha)
{
    const QSqlRecord registro = consulta.record();
    QList<Campo> campos;
    for (int i = 0; i < registro.count(); ++i)
        campos << CampoDaColuna(registro.field(i));

    // Rows go straight into the dataset (text widths follow the values when the packet is
    // written), so the rows are held once.
    ConjuntoDados conjunto;
    conjunto.defineCampos(campos);
    conjunto.abre();
    qsizetype bytes = 0;
    int linhas = 0;
    QVariantList linha(campos.size());
    *falha = FalhaConsulta::Nenhuma;
    while (consulta.next()) {
        if (linhas++ == limites.linhas) {
            *falha = FalhaConsulta::Linhas;
            return std::nullopt;
        }
        for (int i = 0; i < campos.size(); ++i) {
            linha[i] = ValorDoCampo(campos[i], registro.field(i), consulta.value(i));
            bytes += BytesNoPacote(campos[i], linha[i]);
        }
        if (bytes > limites.bytes) {
            *falha = FalhaConsulta::Bytes;
            return std::nullopt;
        }
        conjunto.acrescentaLinha(linha);
    }
    if (consulta.lastError().isValid()) {
        *falha = FalhaConsulta::Erro;
        return std::nullopt;
    }
    return conjunto;
}
