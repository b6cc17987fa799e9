// The module against the real keypad: `talvero --demo` on loopback (its remote control on, its
// virtual cameras), the module built as Companion builds it, with a host that records what the
// module tells Companion; each action sent over the keypad's WebSocket, each feedback and variable
// read back as the keypad's events change them.
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, test } from 'node:test'

import TalveroInstance from '../src/main.js'

const program = process.env.TALVERO_PROGRAM
let keypad
let api

// What Companion would be told, kept for the test.
function recordingHost() {
	const told = { statuses: [], variables: {}, actions: null, feedbacks: null, variableDefinitions: null }
	const ignore = () => {}
	const context = {
		_isInstanceContext: true,
		id: 'talvero-test',
		label: 'talvero',
		upgradeScripts: [],
		sharedUdpSocketHandlers: new Map(),
		saveConfig: ignore,
		updateStatus: (status) => told.statuses.push(status),
		oscSend: ignore,
		recordAction: ignore,
		setActionDefinitions: (actions) => (told.actions = actions),
		subscribeActions: ignore,
		unsubscribeActions: ignore,
		setFeedbackDefinitions: (feedbacks) => (told.feedbacks = feedbacks),
		unsubscribeFeedbacks: ignore,
		checkFeedbacks: ignore,
		checkAllFeedbacks: ignore,
		checkFeedbacksById: ignore,
		setPresetDefinitions: ignore,
		setCompositeElementDefinitions: ignore,
		setVariableDefinitions: (definitions) => (told.variableDefinitions = definitions),
		setVariableValues: (values) => Object.assign(told.variables, values),
		getVariableValue: (id) => told.variables[id],
	}
	return { told, context }
}

async function until(what, check, ms = 10000) {
	const end = Date.now() + ms
	while (Date.now() < end) {
		if (await check()) return
		await new Promise((resolve) => setTimeout(resolve, 20))
	}
	assert.fail(`not within ${ms} ms: ${what}`)
}

async function state() {
	const response = await fetch(`${api.url}/state`, { headers: { Authorization: `Bearer ${api.token}` } })
	return response.json()
}

before(async () => {
	assert.ok(program, 'TALVERO_PROGRAM names the keypad program')
	keypad = spawn(program, ['--demo'], {
		env: { ...process.env, XDG_CONFIG_HOME: mkdtempSync(join(tmpdir(), 'talvero-companion-')), QT_QPA_PLATFORM: 'offscreen' },
		stdio: ['ignore', 'pipe', 'inherit'],
	})
	api = await new Promise((resolve, reject) => {
		let out = ''
		keypad.stdout.on('data', (chunk) => {
			out += chunk
			const line = out.match(/Remote control: (\S+) token ([0-9a-f]{32})/)
			if (line) resolve({ url: line[1], token: line[2], port: Number(new URL(line[1]).port) })
		})
		keypad.on('exit', (code) => reject(new Error(`the keypad ended (${code}) before its remote control was on`)))
	})
})

after(() => {
	if (keypad.exitCode === null) keypad.kill('SIGTERM')
})

test('the manifest names the module and the library it is built on', async () => {
	const { readFile } = await import('node:fs/promises')
	const manifest = JSON.parse(await readFile(new URL('../companion/manifest.json', import.meta.url)))
	const base = JSON.parse(await readFile(new URL('../node_modules/@companion-module/base/package.json', import.meta.url)))
	assert.equal(manifest.type, 'connection')
	assert.equal(manifest.runtime.api, 'nodejs-ipc')
	assert.equal(manifest.runtime.apiVersion, base.version)
	assert.equal(manifest.runtime.entrypoint, '../src/main.js')
})

test('actions drive the cameras and feedbacks and variables follow the keypad', async (t) => {
	const { told, context } = recordingHost()
	const module = new TalveroInstance(context)
	// Also when a check fails: the module's reconnecting would keep the test running.
	t.after(() => module.destroy())
	await module.init({ host: '127.0.0.1', port: api.port }, true, { token: api.token })
	await until('connected', () => told.statuses.at(-1) === 'ok')
	assert.deepEqual(Object.keys(told.actions).sort(), [
		'preset_recall', 'preset_store', 'press', 'release', 'select_camera', 'speed', 'stop', 'stop_all',
	])
	assert.deepEqual(Object.keys(told.feedbacks).sort(), ['camera_selected', 'camera_silent', 'link_lost', 'moving', 'on_preset'])
	assert.deepEqual(Object.keys(told.variableDefinitions).sort(), [
		'camera', 'camera_name', 'moving', 'pan', 'preset', 'speed', 'tilt', 'zoom',
	])
	const feedback = (id, options = {}) => told.feedbacks[id].callback({ options })
	const act = (id, options = {}) => told.actions[id].callback({ options })

	// The demo's ten cameras, by the names of their rows.
	assert.deepEqual(
		(await state()).cameras.map((camera) => `${camera.camera} ${camera.name}`),
		[
			'1 Dome 1', '2 Dome 2', '3 Dome 3', '4 Dome 4', '5 VISCA 5', '6 VISCA 6', '7 VISCA 7', '8 VISCA 8',
			'9 ONVIF 9', '10 ONVIF 10',
		],
	)
	await act('select_camera', { camera: 2 })
	await until('camera 2 selected', () => told.variables.camera === 2)
	assert.equal(told.variables.camera_name, 'Dome 2')
	assert.equal(feedback('camera_selected', { camera: 2 }), true)
	assert.equal(feedback('camera_selected', { camera: 1 }), false)

	// A press held longer than its hold time keeps moving (the module renews it) until released.
	await until('the links open', async () => (await act('press', { camera: 0, motion: 'right', speed: 0 })).status === 200)
	await until('moving', () => feedback('moving', { camera: 2 }))
	assert.equal(told.variables.moving, 'right')
	await new Promise((resolve) => setTimeout(resolve, 2000))
	assert.equal((await state()).moving, 'right')
	assert.equal((await act('release', { camera: 0 })).status, 200)
	await until('stopped', () => !feedback('moving', { camera: 2 }))
	await until('the stop taken', async () => (await state()).moving === 'none')

	await act('speed', { speed: 40 })
	await until('speed 40', () => told.variables.speed === 40)

	await act('preset_store', { camera: 0, preset: 3 })
	await act('press', { camera: 0, motion: 'left', speed: 100 })
	await act('release', { camera: 0 })
	assert.equal(feedback('on_preset', { preset: 3 }), false)
	await act('preset_recall', { camera: 0, preset: 3 })
	await until('on preset 3', () => feedback('on_preset', { preset: 3 }))
	assert.equal(told.variables.preset, 3)

	await act('press', { camera: 1, motion: 'up', speed: 0 })
	await until('camera 1 moving', () => feedback('moving', { camera: 1 }))
	assert.equal((await act('stop_all')).status, 200)
	await until('every camera still', () => !feedback('moving', { camera: 1 }))
	assert.equal(feedback('camera_silent', { camera: 5 }), false)
	assert.equal(feedback('link_lost'), false)

	// The keypad gone: the module says so.
	keypad.kill('SIGTERM')
	await until('link lost', () => feedback('link_lost'))
	assert.equal(told.statuses.at(-1), 'disconnected')
})
