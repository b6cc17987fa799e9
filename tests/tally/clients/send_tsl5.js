// Sends one TSL 5.0 tally with the npm package tsl-umd-v5, an independent implementation of the
// protocol: node send_tsl5.js udp|tcp PORT INDEX RH TEXT_LAMP LH [TEXT]. Loopback only.
const TSL5 = require('tsl-umd-v5');

const [transport, port, index, rh, textLamp, lh, text] = process.argv.slice(2);
const tally = {
    screen: 0,
    index: Number(index),
    display: {
        rh_tally: Number(rh),
        text_tally: Number(textLamp),
        lh_tally: Number(lh),
        brightness: 3,
        text: text || 'CAM',
    },
};
const umd = new TSL5();
if (transport === 'tcp') {
    umd.sendTallyTCP('127.0.0.1', Number(port), tally);
} else {
    umd.sendTallyUDP('127.0.0.1', Number(port), tally);
}
