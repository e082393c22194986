// Plays a .glb's first animation with three.js (GLTFLoader and AnimationMixer, the clip played
// once and held at its end) and prints the world position of every node at each time given, in
// seconds:
//   node playback.mjs FILE.glb T1 T2 ...
// Output: "NODES N", then per time one line "T x0 y0 z0 x1 y1 z1 ..." (node 0 first), numbers
// as JavaScript writes them (every digit a double needs).
import { readFile } from 'node:fs/promises';
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';

const [file, ...times] = process.argv.slice(2);
const bytes = await readFile(file);
const gltf = await new GLTFLoader().parseAsync(
  bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), '');

// The objects that the loader made of the file's nodes, by node index.
const count = gltf.parser.json.nodes.length;
const nodes = new Array(count);
gltf.scene.traverse((object) => {
  const association = gltf.parser.associations.get(object);
  if (association && association.nodes !== undefined && nodes[association.nodes] === undefined)
    nodes[association.nodes] = object;
});
for (let i = 0; i < count; ++i) if (!nodes[i]) throw new Error(`node ${i} is not in the scene`);

const mixer = new THREE.AnimationMixer(gltf.scene);
const action = mixer.clipAction(gltf.animations[0]);
action.setLoop(THREE.LoopOnce, 1);
action.clampWhenFinished = true;
action.play();

console.log(`NODES ${count}`);
const position = new THREE.Vector3();
for (const text of times) {
  const t = Number(text);
  mixer.setTime(t);
  gltf.scene.updateMatrixWorld(true);
  const line = [text];
  for (const node of nodes) {
    node.getWorldPosition(position);
    line.push(position.x, position.y, position.z);
  }
  console.log(line.join(' '));
}
