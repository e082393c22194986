// Runs the Khronos glTF validator on each file named on the command line (a .glb, or a .gltf whose
// buffers are read from beside it) and prints, for each, one line
//   FILE errors E warnings W infos I hints H
// followed by one line per issue: "  SEVERITY CODE POINTER MESSAGE". Exits 1 when a file cannot be
// read or validated at all.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import validator from 'gltf-validator';

const kSeverity = ['error', 'warning', 'info', 'hint'];

for (const file of process.argv.slice(2)) {
  const bytes = new Uint8Array(await readFile(file));
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 100,
    externalResourceFunction: async (uri) =>
      new Uint8Array(await readFile(path.join(path.dirname(file), decodeURIComponent(uri)))),
  });
  const issues = report.issues;
  console.log(`${file} errors ${issues.numErrors} warnings ${issues.numWarnings} infos ${issues.numInfos} hints ${issues.numHints}`);
  for (const m of issues.messages)
    console.log(`  ${kSeverity[m.severity] ?? m.severity} ${m.code} ${m.pointer ?? ''} ${m.message}`);
}
