// The npm package onvif (0.8.3), an ONVIF client of its own, drives the virtual ONVIF camera:
// connect with WS-Security, continuousMove, stop, getStatus, setPreset and gotoPreset, and finds
// it by WS-Discovery. Run as: node npm_onvif_client.js PATH/TO/talvero-camera
'use strict';

const assert = require('assert');
const net = require('net');
const { spawn } = require('child_process');
let onvif;
try {
    onvif = require('onvif');
} catch (error) {
    console.error('the npm package onvif is not installed: run npm ci in tests/onvif/clients ' +
                  '(scripts/install-deps.sh does)');
    process.exit(1);
}
const { Cam, Discovery } = onvif;

const cameraProgram = process.argv[2];
const user = 'operator';
const password = 's3cret';
const profileToken = 'profile_ptz';
const waitMs = 5000;

function freePort() {
    return new Promise((resolve, reject) => {
        const server = net.createServer();
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
        server.on('error', reject);
    });
}

// The camera program, headless, and the last state it reported.
class CameraProgram {
    constructor(port) {
        this.state = {};
        this.errors = '';
        this.process = spawn(cameraProgram, [
            '--protocol', 'onvif', '--http-listen', `127.0.0.1:${port}`, '--user', user,
            '--password', password, '--headless', '--report', '20',
        ]);
        let pending = '';
        this.process.stdout.on('data', (chunk) => {
            pending += chunk;
            const lines = pending.split('\n');
            pending = lines.pop();
            for (const line of lines) {
                const fields = JSON.parse(line);
                if ('moving' in fields) {
                    this.state = fields;
                }
            }
        });
        this.process.stderr.on('data', (chunk) => { this.errors += chunk; });
    }
    async until(what, test) {
        const start = Date.now();
        while (!test(this.state)) {
            if (Date.now() - start > waitMs) {
                throw new Error(`camera never ${what}: ${JSON.stringify(this.state)}`);
            }
            await new Promise((resolve) => setTimeout(resolve, 10));
        }
    }
    stop() { this.process.kill('SIGTERM'); }
}

function call(cam, method, ...args) {
    return new Promise((resolve, reject) => {
        cam[method](...args, (error, result) => (error ? reject(error) : resolve(result)));
    });
}

async function main() {
    const port = await freePort();
    const camera = new CameraProgram(port);
    try {
        await camera.until('listened', () => camera.errors.includes('listening'));
        const cam = new Cam({
            hostname: '127.0.0.1', port, username: user, password,
            path: '/onvif/device_service', timeout: waitMs, autoconnect: false,
        });
        // The package's connect goes on to pick a profile per video source, which trips on
        // this camera's profiles; its own steps before that are taken one by one.
        await call(cam, 'getSystemDateAndTime');
        await call(cam, 'getServices', true);
        const profiles = await call(cam, 'getProfiles');
        assert.ok(profiles.some((p) => p.$.token === profileToken), 'no PTZ profile listed');
        console.log('connected: services', Object.keys(cam.uri || {}).join(' '));

        await call(cam, 'continuousMove', { profileToken, x: 0.5, y: 0, zoom: 0 });
        await camera.until('moved right', (s) => s.moving === 'right');
        await call(cam, 'stop', { profileToken, panTilt: true, zoom: true });
        await camera.until('stopped', (s) => s.moving === 'none');
        console.log('moved and stopped at pan', camera.state.pan);

        const status = await call(cam, 'getStatus', { profileToken });
        const x = Number(status.position.x);
        // The camera's generic space: x = pan / 180 - 1.
        assert.ok(Math.abs((x + 1) * 180 - camera.state.pan) < 0.5,
                  `getStatus x ${x} against pan ${camera.state.pan}`);

        const stored = camera.state.pan;
        const preset = await call(cam, 'setPreset', { profileToken, presetName: '5' });
        // The package hands back the parsed response: setPresetResponse/presetToken.
        const token = preset[0].setPresetResponse[0].presetToken[0];
        await call(cam, 'continuousMove', { profileToken, x: 1, y: 0, zoom: 0 });
        await camera.until('turned away', (s) => s.pan > stored + 5);
        await call(cam, 'stop', { profileToken, panTilt: true, zoom: true });
        await call(cam, 'gotoPreset', { profileToken, preset: token });
        await camera.until('went back to the preset', (s) => Math.abs(s.pan - stored) < 0.2 && s.moving === 'none');
        console.log('preset', token, 'recalled at pan', camera.state.pan);

        const found = await new Promise((resolve) => {
            const seen = [];
            Discovery.on('device', (device) => seen.push(device));
            Discovery.probe({ timeout: 1500, resolve: false }, () => resolve(seen));
        });
        const xaddrs = JSON.stringify(found);
        assert.ok(xaddrs.includes(`:${port}/onvif/device_service`), `discovery found ${xaddrs}`);
        console.log('discovered', found.length, 'camera(s)');
    } finally {
        camera.stop();
    }
}

main().then(() => {
    console.log('the npm onvif client drove the camera');
    process.exit(0);
}, (error) => {
    console.error(error);
    process.exit(1);
});
