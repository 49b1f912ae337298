#pragma once
// Splits an SQL script into its statements, the way the database's own script tool reads it:
// ";" ends a statement unless a "SET TERM x ;" statement chose another terminator; "--" comments
// and blank text between statements are dropped. Quoted text is never split or stripped.

#include <QStringList>

QStringList InstrucoesDoScript(QStringView script);
