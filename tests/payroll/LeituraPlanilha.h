#pragma once
// Reads back the first sheet of an .xlsx file for tests: the sheet's XML and its shared strings
// taken out of the zip with `unzip -p`, each cell as "T:text", "N:number" or "D:dd/MM/yyyy"
// (a number with a date format).

#include <QDate>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

inline QByteArray ParteDoZip(const QString &arquivo, const QString &parte)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, parte});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

inline QList<QStringList> LePlanilha(const QString &arquivo)
{
    QStringList compartilhados;
    QXmlStreamReader textos(ParteDoZip(arquivo, QStringLiteral("xl/sharedStrings.xml")));
    while (!textos.atEnd()) {
        if (textos.readNext() == QXmlStreamReader::StartElement && textos.name() == u"t")
            compartilhados << textos.readElementText();
    }

    QList<QStringList> linhas;
    QXmlStreamReader folha(ParteDoZip(arquivo, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString tipo;
    bool comFormato = false;
    while (!folha.atEnd()) {
        folha.readNext();
        if (!folha.isStartElement())
            continue;
        if (folha.name() == u"row") {
            linhas << QStringList();
        } else if (folha.name() == u"c") {
            tipo = folha.attributes().value(QStringLiteral("t")).toString();
            comFormato = folha.attributes().hasAttribute(QStringLiteral("s"));
        } else if (folha.name() == u"v" && !linhas.isEmpty()) {
            const QString valor = folha.readElementText();
            if (tipo == u"s")
                linhas.last() << QStringLiteral("T:") + compartilhados.value(valor.toInt());
            else if (comFormato)
                linhas.last() << QStringLiteral("D:") + QDate(1899, 12, 30).addDays(valor.toDouble()).toString(QStringLiteral("dd/MM/yyyy"));
            else
                linhas.last() << QStringLiteral("N:") + valor;
        }
    }
    return linhas;
}
