// Splitting the schema scripts into statements.

#include "ScriptSql.h"

#include <QtTest>

// Each data row pairs a script with the statements InstrucoesDoScript must return, in order, with
// terminators, comments and the blank text between statements dropped.
class TesteScriptSql : public QObject
{
    Q_OBJECT

private slots:
    void instrucoes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("esperadas");
        QTest::newRow("ponto e vírgula") << "CREATE TABLE A (X INTEGER);\n\nINSERT INTO A VALUES (1);"
                                         << QStringList{"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"};
        // A comment that ends a line is cut at its dashes, so the space before it and the newline
        // stay, giving "SELECT 1 \nFROM T"; lines holding only a comment yield no statement.
        QTest::newRow("comentários") << "-- cabeçalho\nSELECT 1 -- fim\nFROM T;\n-- só comentário\n"
                                     << QStringList{"SELECT 1 \nFROM T"};
        // Inside single quotes a semicolon, a double dash and a doubled quote are all plain text.
        QTest::newRow("texto entre aspas") << "INSERT INTO A VALUES ('a;b -- c', 'd''e;');"
                                           << QStringList{"INSERT INTO A VALUES ('a;b -- c', 'd''e;')"};
        // The SET TERM lines yield no statements: between them ^ ends a statement, so the
        // semicolons inside the procedure body do not split it.
        QTest::newRow("SET TERM") << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X = 1; SUSPEND; END^\nSET TERM ; ^\nSELECT 2;"
                                  << QStringList{"CREATE PROCEDURE P AS BEGIN X = 1; SUSPEND; END", "SELECT 2"};
        // Text left after the last terminator still counts as a statement, without its trailing
        // newline.
        QTest::newRow("última sem terminador") << "SELECT 1;\nSELECT 2\n" << QStringList{"SELECT 1", "SELECT 2"};
    }

    void instrucoes()
    {
        QFETCH(QString, script);
        QTEST(InstrucoesDoScript(script), "esperadas");
    }
};

QTEST_GUILESS_MAIN(TesteScriptSql)
#include "tst_script_sql.moc"
