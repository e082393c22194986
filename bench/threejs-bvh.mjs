// three.js's BVH reader on one file, as a whole process beside kalivor-cli's import
// (bench/compare-parse): the file read as text and parsed into a skeleton and its tracks.
//   node bench/threejs-bvh.mjs THREE_DIR FILE.bvh
// THREE_DIR is the node_modules folder that holds the "three" package (npm install three).
// Prints the count of bones and of frames, so that a parse that did nothing shows.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, file] = process.argv.slice(2);
if (!modules || !file) {
  console.error('usage: node threejs-bvh.mjs THREE_DIR FILE.bvh');
  process.exit(2);
}
const loaderPath = join(modules, 'three', 'examples', 'jsm', 'loaders', 'BVHLoader.js');
const { BVHLoader } = await import(pathToFileURL(loaderPath).href);
const result = new BVHLoader().parse(readFileSync(file, 'utf8'));
const frames = result.clip.tracks.length > 0 ? result.clip.tracks[0].times.length : 0;
console.log(`${result.skeleton.bones.length} bones, ${frames} frames`);
