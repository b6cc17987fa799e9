// The Talvero module for Bitfocus Companion: the keypad's cameras driven over its WebSocket API.
import { InstanceBase, InstanceStatus } from '@companion-module/base'

import { actionDefinitions, feedbackDefinitions, kVariables } from './definitions.js'
import { KeypadState } from './keypad_state.js'
import { TalveroClient } from './talvero_client.js'

// How long a press holds unless renewed: the keypad's dead-man stops the camera after it should
// Companion (or its machine) go away with a button held. The module renews twice as often.
const kHoldMs = 1500

export default class TalveroInstance extends InstanceBase {
	#client = null
	#state = new KeypadState()
	#renewals = new Map()

	async init(config, _isFirstInit, secrets) {
		this.setActionDefinitions(actionDefinitions(this))
		this.setFeedbackDefinitions(feedbackDefinitions(this.#state))
		this.setVariableDefinitions(kVariables)
		this.#connect(config, secrets)
	}

	async configUpdated(config, secrets) {
		this.#connect(config, secrets)
	}

	async destroy() {
		this.#disconnect()
	}

	getConfigFields() {
		return [
			{ type: 'textinput', id: 'host', label: 'Keypad address', width: 8, default: '127.0.0.1' },
			{ type: 'number', id: 'port', label: 'Port', width: 4, default: 8961, min: 1, max: 65535, asInteger: true },
			{ type: 'secret-text', id: 'token', label: 'Token (the keypad\'s Remote control window)', width: 12 },
		]
	}

	// The keypad's state as the module holds it, for whoever looks.
	get keypad() {
		return this.#state
	}

	async press(options) {
		const camera = this.#state.resolve(options.camera)
		const fields = { camera, motion: options.motion, hold_ms: kHoldMs }
		if (Number(options.speed) > 0) fields.speed = Number(options.speed)
		clearInterval(this.#renewals.get(camera))
		this.#renewals.set(
			camera,
			setInterval(() => this.command('press', fields), kHoldMs / 2),
		)
		return this.command('press', fields)
	}

	async release(options) {
		const camera = this.#state.resolve(options.camera)
		clearInterval(this.#renewals.get(camera))
		this.#renewals.delete(camera)
		return this.command('release', { camera })
	}

	// A command; a refusal is logged with the keypad's reason. Returns the reply.
	async command(name, fields) {
		try {
			const answer = await this.#client.send(name, fields)
			if (answer.status !== 200) this.log('warn', `${name}: ${answer.status} ${answer.reply?.error ?? ''}`)
			return answer
		} catch (error) {
			this.log('warn', `${name}: ${error.message}`)
			return { status: 0, reply: { error: error.message } }
		}
	}

	#connect(config, secrets) {
		this.#disconnect()
		const token = secrets?.token ?? config.token
		if (!config.host || !token) {
			this.updateStatus(InstanceStatus.BadConfig, 'the keypad\'s address and token are needed')
			return
		}
		this.updateStatus(InstanceStatus.Connecting)
		const client = new TalveroClient({ host: config.host, port: config.port ?? 8961, token })
		this.#client = client
		client.on('open', async () => {
			const answer = await this.command('state', {})
			if (answer.status === 200) this.#state.take(answer.reply)
			this.#state.reachable = true
			this.updateStatus(InstanceStatus.Ok)
			this.#show()
		})
		client.on('event', (event) => {
			if (this.#state.apply(event)) this.#show()
		})
		client.on('refused', (status) => {
			this.updateStatus(
				status === 401 ? InstanceStatus.AuthenticationFailure : InstanceStatus.ConnectionFailure,
				`the keypad answered ${status}`,
			)
		})
		client.on('close', () => {
			this.#stopRenewals()
			this.#state.reachable = false
			this.updateStatus(InstanceStatus.Disconnected)
			this.checkFeedbacks('link_lost')
		})
		client.connect()
	}

	#disconnect() {
		this.#stopRenewals()
		this.#client?.removeAllListeners()
		this.#client?.close()
		this.#client = null
	}

	#stopRenewals() {
		for (const timer of this.#renewals.values()) clearInterval(timer)
		this.#renewals.clear()
	}

	#show() {
		this.setVariableValues(this.#state.variables())
		this.checkAllFeedbacks()
	}
}

export const UpgradeScripts = []
