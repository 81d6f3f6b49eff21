#pragma once

// A small KVTML file: three entries, the first two in the lesson "Haus", one meaning holding
// "^", the lesson file's field separator.
inline const char *const kKvtml = R"(<?xml version="1.0" encoding="UTF-8"?>
<kvtml version="2.0">
  <identifiers><identifier id="0"><name>Deutsch</name></identifier>
    <identifier id="1"><name>Englisch</name></identifier></identifiers>
  <entries>
    <entry id="0"><translation id="0"><text>Übung</text></translation>
      <translation id="1"><text>exercise</text></translation></entry>
    <entry id="1"><translation id="0"><text>Tür</text></translation>
      <translation id="1"><text>door</text></translation></entry>
    <entry id="2"><translation id="0"><text>Stern</text></translation>
      <translation id="1"><text>st^ar</text></translation></entry>
  </entries>
  <lessons><container><name>Haus</name><entry id="0"/><entry id="1"/></container></lessons>
</kvtml>
)";
