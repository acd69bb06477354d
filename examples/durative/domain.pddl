; A durative domain: rovers drive and take samples, each action takes time.
(define (domain sampling)
  (:requirements :typing :durative-actions)
  (:types rover site)
  (:predicates (at ?r - rover ?s - site) (path ?a ?b - site)
               (sampled ?s - site) (free ?r - rover))
  (:durative-action drive
    :parameters (?r - rover ?a ?b - site)
    :duration (= ?duration 5)
    :condition (and (at start (at ?r ?a)) (over all (path ?a ?b)))
    :effect (and (at start (not (at ?r ?a))) (at end (at ?r ?b))))
  (:durative-action sample
    :parameters (?r - rover ?s - site)
    :duration (= ?duration 2)
    :condition (and (over all (at ?r ?s)) (at start (free ?r)))
    :effect (and (at start (not (free ?r)))
                 (at end (free ?r)) (at end (sampled ?s)))))
