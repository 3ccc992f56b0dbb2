// Reads a USD text file with three's USDZ loader (which takes the text from
// inside a package) and prints what it built, one JSON line per object.
import { readFileSync } from 'node:fs';
import { zipSync } from 'three/examples/jsm/libs/fflate.module.js';
import { USDZLoader } from 'three/examples/jsm/loaders/USDZLoader.js';

const text = readFileSync(process.argv[2]);
const packaged = zipSync({ 'scene.usda': new Uint8Array(text) }, { level: 0 });
const group = new USDZLoader().parse(packaged.buffer);
group.traverse((object) => {
    if (object === group) return;
    const line = { name: object.name, matrix: object.matrix.elements };
    if (object.isMesh) {
        line.vertices = object.geometry.attributes.position.count;
        line.color = [object.material.color.r, object.material.color.g, object.material.color.b];
    }
    console.log(JSON.stringify(line));
});
